// The two singleton kinds: the null object kCFNull and the booleans.
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFNumber.h>

#include "runtime/runtime.h"

namespace cfstandin {
namespace {

// Makes the process-wide null, true and false objects and publishes them as the constants kCFNull,
// kCFBooleanTrue and kCFBooleanFalse. Constructing an object registers its type first, then marks
// it constant, so retaining and releasing it change nothing. CFBooleanGetValue goes the other way,
// from a reference to the object, and checks the type identifier before it reads the value.
CFTypeID NullTypeID() {
  static const CFTypeID id = RegisterType("CFNull");
  return id;
}

CFTypeID BooleanTypeID() {
  static const CFTypeID id = RegisterType("CFBoolean");
  return id;
}

class Null final : public Object {
 public:
  Null() : Object(NullTypeID()) { MakeConstant(); }
  std::string Describe() const override { return "<CFNull>"; }
};

class BooleanObject final : public Object {
 public:
  explicit BooleanObject(bool value) : Object(BooleanTypeID()), value_(value) { MakeConstant(); }
  bool value() const { return value_; }
  CFHashCode Hash() const override { return value_ ? 1 : 0; }
  std::string Describe() const override { return value_ ? "true" : "false"; }

 private:
  const bool value_;
};

// Singletons, never freed; identity equality is right for them.
const Object *TheNull() {
  static const Null *null = new Null;
  return null;
}

// The first call makes both objects, whichever value it asks for; later calls return the same two
// pointers.
const BooleanObject *TheBoolean(bool value) {
  static const BooleanObject *trueObject = new BooleanObject(true);
  static const BooleanObject *falseObject = new BooleanObject(false);
  return value ? trueObject : falseObject;
}

}  // namespace
}  // namespace cfstandin

extern "C" {

// Filled in at start-up by running TheNull, not at compile time, so a static initialiser in
// another source file must not count on it being set.
const CFNullRef kCFNull = static_cast<CFNullRef>(cfstandin::ToRef(cfstandin::TheNull()));
const CFBooleanRef kCFBooleanTrue = static_cast<CFBooleanRef>(cfstandin::ToRef(cfstandin::TheBoolean(true)));
const CFBooleanRef kCFBooleanFalse =
    static_cast<CFBooleanRef>(cfstandin::ToRef(cfstandin::TheBoolean(false)));
const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeID CFNullGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::NullTypeID();
}

CFTypeID CFBooleanGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::BooleanTypeID();
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  CFSTANDIN_COUNT_CALL();
  const auto *object = cfstandin::AsKind<const cfstandin::BooleanObject>(boolean, cfstandin::BooleanTypeID());
  // Null and references of another type read as false, just as the false object does.
  return object != nullptr && object->value();
}

}  // extern "C"
