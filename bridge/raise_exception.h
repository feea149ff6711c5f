// Raising host exceptions.
#ifndef KQZ_BRIDGE_RAISE_EXCEPTION_H
#define KQZ_BRIDGE_RAISE_EXCEPTION_H

#include <cstdint>

#include "platform/host_encodings.h"

// Raises an exception of the host class `exceptionClass` (or
// "RuntimeException") in host code with "Message" and "ErrorNumber" set.
void RaiseException(const char *exceptionClass, const char *message, uint32_t encoding = kUTF8Encoding,
                    int64_t errorNumber = 0);

#endif
