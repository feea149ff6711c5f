// The scoped lock the byte path holds on a host string while it reads it.
#ifndef KQZ_BRIDGE_HOST_STRING_HOLDERS_H
#define KQZ_BRIDGE_HOST_STRING_HOLDERS_H

#include "frame/accessors.h"

// Holds a lock on a host string while its bytes are read. Unlocks only a lock
// it took: without "REALLockString" an unlock would drop the caller's own.
class StringLockGuard {
 public:
  explicit StringLockGuard(REALstring s) : string_(s), locked_(REALLockString(s)) {}
  ~StringLockGuard() {
    if (!locked_) return;
    try {
      REALUnlockString(string_);
    } catch (...) {  // a destructor must not throw; the host's fault stays with the host
    }
  }
  StringLockGuard(const StringLockGuard &) = delete;
  StringLockGuard &operator=(const StringLockGuard &) = delete;

 private:
  REALstring string_;
  bool locked_;
};

#endif
