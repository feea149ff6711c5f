// RaiseException: a host exception object with "Message" and "ErrorNumber",
// handed to the host's raise service.
#include "bridge/raise_exception.h"

#include <cstring>

#include "bridge/build_string.h"
#include "frame/held.h"

namespace {

// The message without a nested translation: this runs inside one already, so
// a message that cannot be built leaves "Message" nil.
REALstring BuildMessage(const char *message, uint32_t encoding) {
  if (message == nullptr) return nullptr;
  try {
    return BuildUnicodeStringUntranslated(message, static_cast<int64_t>(std::strlen(message)), encoding);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void RaiseException(const char *exceptionClass, const char *message, uint32_t encoding, int64_t errorNumber) {
  HeldHostString text(BuildMessage(message, encoding));
  REALobject object = REALnewInstance(exceptionClass);
  if (object == nullptr) object = REALnewInstance("RuntimeException");
  if (object == nullptr) return;
  // Declared after the text, so the object is unlocked first.
  FreshInstance lock(object);
  REALSetPropValueString(object, "Message", text.get());
  REALSetPropValueInteger(object, "ErrorNumber", errorNumber);
  REALRaiseException(object);
}
