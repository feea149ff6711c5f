// Scope holders for what a bundle method owns while it runs: a +1
// CoreFoundation result, a fresh host object's lock, a host string's lock.
#ifndef KQZ_BUNDLE_HOLDERS_H
#define KQZ_BUNDLE_HOLDERS_H

#include <utility>

#include "frame/accessors.h"
#include "platform/cf.h"
#include "platform/host_records.h"

// Releases a +1 CoreFoundation reference once, on every way out.
template <typename Ref>
class OwnedCF {
 public:
  explicit OwnedCF(Ref ref = nullptr) noexcept : ref_(ref) {}
  OwnedCF(const OwnedCF &) = delete;
  OwnedCF &operator=(const OwnedCF &) = delete;
  ~OwnedCF() {
    if (ref_ == nullptr) return;
    try {
      CFRelease(ref_);
    } catch (...) {  // a destructor is no place to fail
    }
  }
  Ref get() const noexcept { return ref_; }
  explicit operator bool() const noexcept { return ref_ != nullptr; }

 private:
  Ref ref_;
};

// The plug-in's lock on an instance fresh from "PluginNewInstance": handed to
// the host with release(), or given back with REALUnlockObject.
class FreshInstance {
 public:
  explicit FreshInstance(REALobject object) noexcept : object_(object) {}
  FreshInstance(const FreshInstance &) = delete;
  FreshInstance &operator=(const FreshInstance &) = delete;
  ~FreshInstance() {
    try {
      reset(nullptr);
    } catch (...) {  // a host service that throws: the lock is the host's problem now
    }
  }
  void reset(REALobject object) {
    REALobject old = std::exchange(object_, object);
    if (old != nullptr) REALUnlockObject(old);
  }
  REALobject get() const noexcept { return object_; }
  REALobject release() noexcept { return std::exchange(object_, nullptr); }
  explicit operator bool() const noexcept { return object_ != nullptr; }

 private:
  REALobject object_;
};

// The lock that a host service handed over with a string it returned.
class HeldHostString {
 public:
  explicit HeldHostString(REALstring string) noexcept : string_(string) {}
  HeldHostString(const HeldHostString &) = delete;
  HeldHostString &operator=(const HeldHostString &) = delete;
  ~HeldHostString() {
    try {
      unlock();
    } catch (...) {  // a host service that throws: nothing more to do
    }
  }
  // Gives the lock back now; later calls (and the destructor) do nothing.
  void unlock() {
    if (string_ != nullptr) REALUnlockString(std::exchange(string_, nullptr));
  }
  REALstring get() const noexcept { return string_; }

 private:
  REALstring string_;
};

#endif
