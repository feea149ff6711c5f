// Host strings to CoreFoundation strings.
#ifndef KQZ_BRIDGE_STRING_TO_CF_H
#define KQZ_BRIDGE_STRING_TO_CF_H

#include "platform/cf.h"
#include "platform/host_records.h"

// A new CFString (+1) from a host string, or null. Takes no lasting lock.
CFStringRef RBString2CFString(REALstring s);

#endif
