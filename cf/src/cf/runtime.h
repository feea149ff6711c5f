// The stand-in's object runtime: every CoreFoundation object is one of these.
// Internal to the stand-in; the public API is the C headers.
#ifndef CFSTANDIN_RUNTIME_H
#define CFSTANDIN_RUNTIME_H

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <string>

namespace cfstandin {

// Base of every object. Retain counts are atomic; constants are never freed.
class Object {
 public:
  explicit Object(CFTypeID typeID) : typeID_(typeID) {}
  virtual ~Object() = default;
  Object(const Object &) = delete;
  Object &operator=(const Object &) = delete;

  CFTypeID typeID() const { return typeID_; }
  // Equality and hash within the same type; the default is identity.
  virtual bool Equals(const Object &other) const { return this == &other; }
  virtual CFHashCode Hash() const { return reinterpret_cast<CFHashCode>(this); }
  virtual std::string Describe() const;

  void Retain() { retainCount_.fetch_add(1, std::memory_order_relaxed); }
  // Returns true when this was the last retain (the caller deletes).
  bool Release() { return retainCount_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  long RetainCount() const { return retainCount_.load(std::memory_order_relaxed); }
  // A constant lives for the life of the process: retain and release do nothing.
  void MakeConstant() { constant_ = true; }
  bool IsConstant() const { return constant_; }

 private:
  const CFTypeID typeID_;
  std::atomic<long> retainCount_{1};
  bool constant_ = false;
};

// Registers a new type (identifiers count up from 1, the root type; every
// framework type registers once at first use) and returns its identifier.
CFTypeID RegisterType(const char *name);
const char *TypeName(CFTypeID typeID);

// The object behind a reference, or null.
inline Object *FromRef(CFTypeRef ref) { return const_cast<Object *>(static_cast<const Object *>(ref)); }
template <typename T>
inline T *As(CFTypeRef ref) {
  return static_cast<T *>(FromRef(ref));
}
inline CFTypeRef ToRef(const Object *object) { return static_cast<const void *>(object); }

// Counts one call of a public function, by name (for tests).
void CountCall(const char *functionName);
#define CFSTANDIN_COUNT_CALL() ::cfstandin::CountCall(__func__)

}  // namespace cfstandin

#endif
