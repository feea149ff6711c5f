// Scoped holds on host strings: the byte-path lock and a +1 string result.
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

// Owns the plug-in's lock on a host string it was given (+1) until release().
class OwnedHostString {
 public:
  explicit OwnedHostString(REALstring s) : string_(s) {}
  ~OwnedHostString() {
    if (string_ == nullptr) return;
    try {
      REALUnlockString(string_);
    } catch (...) {  // see StringLockGuard
    }
  }
  OwnedHostString(const OwnedHostString &) = delete;
  OwnedHostString &operator=(const OwnedHostString &) = delete;

  REALstring get() const { return string_; }
  REALstring release() {
    REALstring s = string_;
    string_ = nullptr;
    return s;
  }

 private:
  REALstring string_;
};

#endif
