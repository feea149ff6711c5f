// The stand-in's object runtime: every CoreFoundation object is one of these.
// Internal to the stand-in; the public API is the C headers.
#ifndef CFSTANDIN_RUNTIME_H
#define CFSTANDIN_RUNTIME_H

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <string>

// The runtime is also used by the CoreText stand-in, a library of its own.
#define CFSTANDIN_RUNTIME_API __attribute__((visibility("default")))

namespace cfstandin {

// Base of every object. Retain counts are atomic; constants are never freed.
class CFSTANDIN_RUNTIME_API Object {
 public:
  // Out of line: construction and destruction keep the live-object count.
  explicit Object(CFTypeID typeID);
  virtual ~Object();
  Object(const Object &) = delete;
  Object &operator=(const Object &) = delete;

  CFTypeID typeID() const { return typeID_; }
  // Equality and hash within the same type; the default is identity.
  virtual bool Equals(const Object &other) const { return this == &other; }
  virtual CFHashCode Hash() const { return reinterpret_cast<CFHashCode>(this); }
  virtual std::string Describe() const;

  void Retain() { retainCount_.fetch_add(1, std::memory_order_relaxed); }
  // Retains unless the count already reached zero (the object is being
  // destroyed): lets a cache of weak references hand out live objects only.
  bool TryRetain() {
    long count = retainCount_.load(std::memory_order_relaxed);
    while (count > 0) {
      if (retainCount_.compare_exchange_weak(count, count + 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
        return true;
    }
    return false;
  }
  // Returns true when this was the last retain (the caller deletes).
  bool Release() { return retainCount_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  long RetainCount() const { return retainCount_.load(std::memory_order_relaxed); }
  // True when the caller's reference is the only one: no other thread can
  // reach the object, and what others did with it before letting go is seen.
  bool IsSolelyHeld() const { return !constant_ && retainCount_.load(std::memory_order_acquire) == 1; }
  // A constant lives for the life of the process: retain and release do nothing.
  // Call once, before the object is shared; it then leaves the live-object count.
  void MakeConstant();
  bool IsConstant() const { return constant_; }

 private:
  const CFTypeID typeID_;
  std::atomic<long> retainCount_{1};
  bool constant_ = false;
};

// Registers a new type (identifiers count up from 1, the root type; every
// framework type registers once at first use) and returns its identifier.
CFSTANDIN_RUNTIME_API CFTypeID RegisterType(const char *name);
// The registered name, or null for an identifier never handed out.
CFSTANDIN_RUNTIME_API const char *TypeName(CFTypeID typeID);
// Objects alive, constants excluded.
CFSTANDIN_RUNTIME_API long LiveObjectCount();

// The object behind a reference, or null.
inline Object *FromRef(CFTypeRef ref) { return const_cast<Object *>(static_cast<const Object *>(ref)); }
template <typename T>
inline T *As(CFTypeRef ref) {
  return static_cast<T *>(FromRef(ref));
}
inline CFTypeRef ToRef(const Object *object) { return static_cast<const void *>(object); }
// The object behind `ref` when it is of type `typeID`, else null.
template <typename T>
inline T *AsKind(CFTypeRef ref, CFTypeID typeID) {
  Object *object = FromRef(ref);
  return object != nullptr && object->typeID() == typeID ? static_cast<T *>(object) : nullptr;
}

// Counts one call of a public function, by name (for tests).
CFSTANDIN_RUNTIME_API void CountCall(const char *functionName);
// The counter of one function, found (or claimed) once by name and kept by
// the call site, so a counted call costs no name look-up.
struct CallCounter;
CFSTANDIN_RUNTIME_API CallCounter *CounterFor(const char *functionName);
// Counts one call on a counter from CounterFor; null is ignored.
CFSTANDIN_RUNTIME_API void CountCallOn(CallCounter *counter);
#define CFSTANDIN_COUNT_CALL()                                                                       \
  do {                                                                                               \
    static ::cfstandin::CallCounter *const cfstandinCallCounter = ::cfstandin::CounterFor(__func__); \
    ::cfstandin::CountCallOn(cfstandinCallCounter);                                                  \
  } while (false)

// While one is alive on a thread, public calls made on that thread are not
// counted: the stand-in's own use of its public API is not the caller's.
class CFSTANDIN_RUNTIME_API UncountedScope {
 public:
  UncountedScope();
  ~UncountedScope();
  UncountedScope(const UncountedScope &) = delete;
  UncountedScope &operator=(const UncountedScope &) = delete;
};

// Retain and release without counting a call, for the stand-in's own holdings.
// Both accept null; constants are left alone.
CFSTANDIN_RUNTIME_API CFTypeRef RetainObject(CFTypeRef ref);
// Inline: collections drop thousands of values at a time.
inline void ReleaseObject(CFTypeRef ref) {
  Object *object = FromRef(ref);
  if (object != nullptr && !object->IsConstant() && object->Release()) delete object;
}
// CFEqual and CFHash without counting a call.
CFSTANDIN_RUNTIME_API bool EqualObjects(CFTypeRef a, CFTypeRef b);
CFSTANDIN_RUNTIME_API CFHashCode HashObject(CFTypeRef ref);

// Owns one +1 reference and releases it (uncounted) when it goes.
template <typename Ref>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Ref ref) : ref_(ref) {}
  ~Owned() { ReleaseObject(ref_); }
  Owned(Owned &&other) noexcept : ref_(other.release()) {}
  Owned &operator=(Owned &&other) noexcept {
    if (this != &other) {
      ReleaseObject(ref_);
      ref_ = other.release();
    }
    return *this;
  }
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;

  Ref get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }
  // Hands the reference to the caller.
  Ref release() {
    Ref ref = ref_;
    ref_ = nullptr;
    return ref;
  }

 private:
  Ref ref_ = nullptr;
};

}  // namespace cfstandin

#endif
