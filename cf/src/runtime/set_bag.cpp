// CFSet (distinct values) and CFBag (values with repeats), both held through
// their callbacks and compared by the callbacks' equality.
#include <CoreFoundation/CFMisc.h>

#include <vector>

#include "runtime/runtime.h"
#include "runtime/type_callbacks.h"

extern "C" {
// Implements sets and bags with one class, ValueCollection, whose distinct_ flag decides whether
// repeats are dropped. Both create functions go through NewValueCollection, which adds the values
// one at a time; Add takes hold of a value through the callbacks and the destructor lets go of it
// the same way. Lookups scan the whole vector. The type identifier keeps the two kinds apart, so
// CFSetGetCount answers 0 for a bag.
const CFSetCallBacks kCFTypeSetCallBacks = cfstandin::TypeCallBacks<CFSetCallBacks>();
const CFBagCallBacks kCFTypeBagCallBacks = cfstandin::TypeCallBacks<CFBagCallBacks>();
}

namespace cfstandin {
namespace {

CFTypeID SetTypeID() {
  static const CFTypeID id = RegisterType("CFSet");
  return id;
}

CFTypeID BagTypeID() {
  static const CFTypeID id = RegisterType("CFBag");
  return id;
}

// Values in insertion order; sets and bags are small in this stand-in's use.
class ValueCollection final : public Object {
 public:
  ValueCollection(CFTypeID typeID, const CFSetCallBacks *callBacks, bool distinct)
      : Object(typeID),
        callBacks_(callBacks != nullptr ? *callBacks : CFSetCallBacks{}),
        distinct_(distinct) {}
  ~ValueCollection() override {
    for (const void *value : values_) DropValue(callBacks_, value);
  }

  void Add(const void *value) {
    // For a set made from a, b, a, the second a is skipped before HoldValue runs, so the
    // destructor has no extra hold to drop. The scan makes building a set quadratic in its size.
    if (distinct_ && CountOf(value) > 0) return;
    values_.push_back(HoldValue(callBacks_, value));
  }
  CFIndex CountOf(const void *value) const {
    CFIndex count = 0;
    for (const void *held : values_) count += SameValue(callBacks_, held, value) ? 1 : 0;
    return count;
  }
  CFIndex size() const { return CFIndex(values_.size()); }

  bool Equals(const Object &other) const override {
    const ValueCollection &that = static_cast<const ValueCollection &>(other);
    if (values_.size() != that.values_.size()) return false;
    for (const void *value : values_) {
      // With the sizes equal, matching counts for each value on this side leave no room for a
      // stranger on the other. The bags a, a, b and a, b, b differ because a counts 2 against 1.
      // Order plays no part.
      if (CountOf(value) != that.CountOf(value)) return false;
    }
    return true;
  }
  // Equal collections have equal sizes, so this agrees with Equals; collections of the same size
  // all collide.
  CFHashCode Hash() const override { return values_.size(); }

 private:
  const CFSetCallBacks callBacks_;
  const bool distinct_;
  std::vector<const void *> values_;
};

CFTypeRef NewValueCollection(CFTypeID typeID, bool distinct, const void **values, CFIndex count,
                             const CFSetCallBacks *callBacks) {
  // A null array is accepted with a count of 0 and gives an empty collection.
  if (count < 0 || (values == nullptr && count > 0)) return nullptr;
  auto *collection = new ValueCollection(typeID, callBacks, distinct);
  for (CFIndex i = 0; i < count; ++i) collection->Add(values[i]);
  // The new object starts with a retain count of 1, which passes to the caller.
  return ToRef(collection);
}

}  // namespace
}  // namespace cfstandin

using cfstandin::AsKind;
using cfstandin::ValueCollection;

extern "C" {

CFTypeID CFSetGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::SetTypeID();
}

CFSetRef CFSetCreate(CFAllocatorRef, const void **values, CFIndex numValues,
                     const CFSetCallBacks *callBacks) {
  CFSTANDIN_COUNT_CALL();
  return static_cast<CFSetRef>(
      cfstandin::NewValueCollection(cfstandin::SetTypeID(), true, values, numValues, callBacks));
}

CFIndex CFSetGetCount(CFSetRef theSet) {
  CFSTANDIN_COUNT_CALL();
  const auto *set = AsKind<const ValueCollection>(theSet, cfstandin::SetTypeID());
  return set != nullptr ? set->size() : 0;
}

Boolean CFSetContainsValue(CFSetRef theSet, const void *value) {
  CFSTANDIN_COUNT_CALL();
  const auto *set = AsKind<const ValueCollection>(theSet, cfstandin::SetTypeID());
  return set != nullptr && set->CountOf(value) > 0;
}

CFTypeID CFBagGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::BagTypeID();
}

CFBagRef CFBagCreate(CFAllocatorRef, const void **values, CFIndex numValues,
                     const CFBagCallBacks *callBacks) {
  CFSTANDIN_COUNT_CALL();
  return static_cast<CFBagRef>(
      cfstandin::NewValueCollection(cfstandin::BagTypeID(), false, values, numValues, callBacks));
}

CFIndex CFBagGetCount(CFBagRef theBag) {
  CFSTANDIN_COUNT_CALL();
  const auto *bag = AsKind<const ValueCollection>(theBag, cfstandin::BagTypeID());
  return bag != nullptr ? bag->size() : 0;
}

CFIndex CFBagGetCountOfValue(CFBagRef theBag, const void *value) {
  CFSTANDIN_COUNT_CALL();
  const auto *bag = AsKind<const ValueCollection>(theBag, cfstandin::BagTypeID());
  return bag != nullptr ? bag->CountOf(value) : 0;
}

}  // extern "C"
