// Scope holders for what the plug-in owns while a call runs: a +1
// CoreFoundation result, a fresh host object's lock, a host string's lock.
#ifndef KQZ_FRAME_HELD_H
#define KQZ_FRAME_HELD_H

#include <utility>

#include "frame/accessors.h"
#include "platform/cf.h"
#include "platform/host_records.h"

// One reference or lock, given back once with `GiveBack` on every way out,
// unless release() hands it on.
template <typename Handle, typename GiveBack>
class Held {
 public:
  explicit Held(Handle handle = nullptr) noexcept : handle_(handle) {}
  Held(const Held &) = delete;
  Held &operator=(const Held &) = delete;
  ~Held() {
    try {
      reset(nullptr);
    } catch (...) {  // a host service or CFRelease that throws: a destructor is no place to fail
    }
  }
  // Gives back the current one, then holds `handle`.
  void reset(Handle handle) {
    Handle old = std::exchange(handle_, handle);
    if (old != nullptr) GiveBack{}(old);
  }
  Handle get() const noexcept { return handle_; }
  Handle release() noexcept { return std::exchange(handle_, nullptr); }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

 private:
  Handle handle_;
};

struct ReleaseCF {
  void operator()(CFTypeRef ref) const { CFRelease(ref); }
};
struct UnlockObject {
  void operator()(REALobject object) const { REALUnlockObject(object); }
};
struct UnlockString {
  void operator()(REALstring string) const { REALUnlockString(string); }
};

// A +1 CoreFoundation reference.
template <typename Ref>
using OwnedCF = Held<Ref, ReleaseCF>;
// The plug-in's lock on an instance fresh from "PluginNewInstance": handed to
// the host with release(), or given back with REALUnlockObject.
using FreshInstance = Held<REALobject, UnlockObject>;
// The plug-in's lock on a host string it was given (+1).
using HeldHostString = Held<REALstring, UnlockString>;

#endif
