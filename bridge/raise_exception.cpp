// RaiseException: a host exception object with "Message" and "ErrorNumber",
// handed to the host's raise service.
#include <cstring>

#include "bridge/build_string.h"
#include "bridge/exceptions.h"
#include "bridge/host_string_holders.h"

namespace {

// The plug-in's lock on a fresh host object, released on every way out.
class ObjectLock {
 public:
  explicit ObjectLock(REALobject object) : object_(object) {}
  ~ObjectLock() {
    if (object_ == nullptr) return;
    try {
      REALUnlockObject(object_);
    } catch (...) {  // a destructor must not throw
    }
  }
  ObjectLock(const ObjectLock &) = delete;
  ObjectLock &operator=(const ObjectLock &) = delete;
  REALobject get() const { return object_; }

 private:
  REALobject object_;
};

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
  OwnedHostString text(BuildMessage(message, encoding));
  REALobject object = REALnewInstance(exceptionClass);
  if (object == nullptr) object = REALnewInstance("RuntimeException");
  if (object == nullptr) return;
  // Declared after the text, so the object is unlocked first.
  ObjectLock lock(object);
  REALSetPropValueString(object, "Message", text.get());
  REALSetPropValueInteger(object, "ErrorNumber", errorNumber);
  REALRaiseException(object);
}
