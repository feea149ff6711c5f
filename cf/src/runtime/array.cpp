// CFArray: an ordered list of values held through the array's callbacks
// (kCFTypeArrayCallBacks retain them; null callbacks hold plain pointers).
#include <CoreFoundation/CFArray.h>

#include <vector>

#include "runtime/array_adopt.h"
#include "runtime/range_check.h"
#include "runtime/runtime.h"
#include "runtime/type_callbacks.h"

// Implements the C array calls over one Array class that keeps its values in a vector. A call on
// an existing array first turns the reference into an Array, through AsMutableArray when it
// changes something and AsArray otherwise, then checks the index or range, and only then touches
// the vector. A failed check gives null, zero, false, kCFNotFound or no effect. Values normally
// enter through Hold and leave through Drop; Adopt and Empty are the ways round Hold, for callers
// that have retained the values themselves. Array's own methods check neither indexes nor
// mutability.
extern "C" const CFArrayCallBacks kCFTypeArrayCallBacks = cfstandin::TypeCallBacks<CFArrayCallBacks>();

namespace cfstandin {
namespace {

// The type is registered on the first call, and the function-local static keeps that one id for
// later calls, also when several threads arrive at once.
CFTypeID ArrayTypeID() {
  static const CFTypeID id = RegisterType("CFArray");
  return id;
}

class Array final : public Object {
 public:
  // The callbacks are copied, so the caller's struct need not outlive the array. A null pointer
  // becomes a struct whose callbacks are all null.
  Array(const CFArrayCallBacks *callBacks, bool isMutable)
      : Object(ArrayTypeID()),
        callBacks_(callBacks != nullptr ? *callBacks : CFArrayCallBacks{}),
        mutable_(isMutable) {}
  ~Array() override {
    // The common case, the kCFType callbacks, without a call through a pointer
    // per value (an array of every live bundle drops thousands).
    if (callBacks_.release == TypeReleaseCallBack) {
      for (const void *value : values_) ReleaseObject(value);
      return;
    }
    for (const void *value : values_) Drop(value);
  }

  bool isMutable() const { return mutable_; }
  const CFArrayCallBacks &callBacks() const { return callBacks_; }
  const std::vector<const void *> &values() const { return values_; }

  void Insert(size_t index, const void *value) { values_.insert(values_.begin() + long(index), Hold(value)); }
  // The new value is held before the old one is dropped: if both are the same object and the array
  // has its last retain, dropping first would free it.
  void Set(size_t index, const void *value) {
    const void *held = Hold(value);
    Drop(values_[index]);
    values_[index] = held;
  }
  // The value leaves the vector before it is dropped, so a release callback that looks at the
  // array no longer finds it there.
  void Remove(size_t index) {
    const void *value = values_[index];
    values_.erase(values_.begin() + long(index));
    Drop(value);
  }
  // Takes values already held as the callbacks would hold them.
  void Adopt(std::vector<const void *> values) {
    // What the array held goes first. The new values are moved in without Hold, so the retain each
    // one came with is the one the array later drops.
    RemoveAll();
    values_ = std::move(values);
  }
  // Releases the values (kCFType callbacks) and keeps their room; the
  // storage is handed out for refilling.
  std::vector<const void *> &Empty() {
    for (const void *value : values_) ReleaseObject(value);
    values_.clear();
    return values_;
  }
  bool HasTypeCallBacks() const { return callBacks_.release == TypeReleaseCallBack; }
  // Swapping into a local vector makes the array empty before the first release callback runs. The
  // storage goes with the local, so unlike Empty this keeps no room.
  void RemoveAll() {
    std::vector<const void *> values;
    values.swap(values_);
    for (const void *value : values) Drop(value);
  }

  bool Same(const void *a, const void *b) const { return SameValue(callBacks_, a, b); }

  // The cast is unchecked, so `other` must already be known to be an array. Order counts, and this
  // array's callbacks decide whether two values match; the other's are not consulted.
  bool Equals(const Object &other) const override {
    const Array &that = static_cast<const Array &>(other);
    if (values_.size() != that.values_.size()) return false;
    for (size_t i = 0; i < values_.size(); ++i) {
      if (!Same(values_[i], that.values_[i])) return false;
    }
    return true;
  }
  // Equal arrays have equal counts, so they hash alike, as Equals requires. Contents play no part:
  // two different arrays of 2 values both hash to 2.
  CFHashCode Hash() const override { return values_.size(); }
  std::string Describe() const override { return "<CFArray " + std::to_string(values_.size()) + " values>"; }

 private:
  const void *Hold(const void *value) const { return HoldValue(callBacks_, value); }
  void Drop(const void *value) const { DropValue(callBacks_, value); }

  const CFArrayCallBacks callBacks_;
  const bool mutable_;
  std::vector<const void *> values_;
};

Array *AsArray(CFTypeRef ref) { return AsKind<Array>(ref, ArrayTypeID()); }

// An immutable array gives null just as a wrong reference does, so the changing calls below need a
// single test to leave it alone.
Array *AsMutableArray(CFTypeRef ref) {
  Array *array = AsArray(ref);
  return array != nullptr && array->isMutable() ? array : nullptr;
}

bool IsValidRange(const Array &array, CFRange range) {
  return RangeFits(range, CFIndex(array.values().size()));
}

// The range must have passed IsValidRange, since the loop indexes unchecked. The result counts
// from the start of the array, not of the range: with location 2 and length 3 it looks at 2, 3 and
// 4, and a match at 3 returns 3.
CFIndex FirstIndexOf(const Array &array, CFRange range, const void *value) {
  for (CFIndex i = range.location; i < range.location + range.length; ++i) {
    if (array.Same(array.values()[size_t(i)], value)) return i;
  }
  return kCFNotFound;
}

// Fills immutable arrays too, since Insert does not look at the flag. With a count of 0, `values`
// is not read and may be null.
Array *NewArray(const CFArrayCallBacks *callBacks, bool isMutable, const void *const *values, CFIndex count) {
  Array *array = new Array(callBacks, isMutable);
  for (CFIndex i = 0; i < count; ++i) array->Insert(size_t(i), values[i]);
  return array;
}

}  // namespace

CFMutableArrayRef NewTypeArrayAdopting(std::vector<const void *> retainedValues) {
  Array *array = new Array(&kCFTypeArrayCallBacks, true);
  array->Adopt(std::move(retainedValues));
  return static_cast<CFMutableArrayRef>(const_cast<void *>(ToRef(array)));
}

std::vector<const void *> *EmptySoleTypeArray(CFMutableArrayRef ref) {
  Array *array = AsMutableArray(ref);
  // All tests come before Empty, because another holder would otherwise see its values vanish. The
  // pointer returned is to the array's own vector, so it is good only while the caller keeps its
  // reference.
  if (array == nullptr || !array->IsSolelyHeld() || !array->HasTypeCallBacks()) return nullptr;
  return &array->Empty();
}

}  // namespace cfstandin

extern "C" {

CFTypeID CFArrayGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::ArrayTypeID();
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void **values, CFIndex numValues,
                         const CFArrayCallBacks *callBacks) {
  CFSTANDIN_COUNT_CALL();
  // Null `values` is accepted with a count of 0 and gives an empty array.
  if (numValues < 0 || (values == nullptr && numValues > 0)) return nullptr;
  return static_cast<CFArrayRef>(cfstandin::ToRef(cfstandin::NewArray(callBacks, false, values, numValues)));
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks *callBacks) {
  CFSTANDIN_COUNT_CALL();
  // The capacity is only checked for its sign; it neither reserves room nor limits growth.
  if (capacity < 0) return nullptr;
  auto ref = cfstandin::ToRef(cfstandin::NewArray(callBacks, true, nullptr, 0));
  return static_cast<CFMutableArrayRef>(const_cast<void *>(ref));
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Array *array = cfstandin::AsArray(theArray);
  if (array == nullptr) return nullptr;
  const auto &values = array->values();
  // The copy is shallow: it takes the source's callbacks and holds the same values once more for
  // itself.
  return static_cast<CFArrayRef>(cfstandin::ToRef(
      cfstandin::NewArray(&array->callBacks(), false, values.data(), CFIndex(values.size()))));
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFArrayRef theArray) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Array *array = cfstandin::AsArray(theArray);
  if (array == nullptr || capacity < 0) return nullptr;
  const auto &values = array->values();
  auto ref =
      cfstandin::ToRef(cfstandin::NewArray(&array->callBacks(), true, values.data(), CFIndex(values.size())));
  return static_cast<CFMutableArrayRef>(const_cast<void *>(ref));
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void *value) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Array *array = cfstandin::AsMutableArray(theArray);
  if (array != nullptr) array->Insert(array->values().size(), value);
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void *value) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Array *array = cfstandin::AsMutableArray(theArray);
  // An index equal to the count is allowed and appends: with 3 values, 0 to 3 are accepted.
  if (array == nullptr || idx < 0 || idx > CFIndex(array->values().size())) return;
  array->Insert(size_t(idx), value);
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void *value) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Array *array = cfstandin::AsMutableArray(theArray);
  if (array == nullptr || idx < 0 || idx > CFIndex(array->values().size())) return;
  // Setting one past the end appends, as the framework documents.
  if (idx == CFIndex(array->values().size())) {
    array->Insert(size_t(idx), value);
  } else {
    array->Set(size_t(idx), value);
  }
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Array *array = cfstandin::AsMutableArray(theArray);
  // Here the index must name an existing value, so one equal to the count is refused, unlike in
  // insertion.
  if (array == nullptr || idx < 0 || idx >= CFIndex(array->values().size())) return;
  array->Remove(size_t(idx));
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Array *array = cfstandin::AsMutableArray(theArray);
  if (array != nullptr) array->RemoveAll();
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Array *array = cfstandin::AsArray(theArray);
  return array != nullptr ? CFIndex(array->values().size()) : 0;
}

const void *CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Array *array = cfstandin::AsArray(theArray);
  if (array == nullptr || idx < 0 || idx >= CFIndex(array->values().size())) return nullptr;
  // No retain is added, so the caller must retain the value to keep it beyond the array's own
  // hold.
  return array->values()[size_t(idx)];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void **values) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Array *array = cfstandin::AsArray(theArray);
  if (array == nullptr || values == nullptr || !cfstandin::IsValidRange(*array, range)) return;
  // `values` needs room for range.length pointers and is filled from its start: location 2, length
  // 3 writes elements 2 to 4 into values[0] to values[2].
  for (CFIndex i = 0; i < range.length; ++i) values[i] = array->values()[size_t(range.location + i)];
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void *value) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Array *array = cfstandin::AsArray(theArray);
  if (array == nullptr || !cfstandin::IsValidRange(*array, range)) return false;
  return cfstandin::FirstIndexOf(*array, range, value) != kCFNotFound;
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void *value) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Array *array = cfstandin::AsArray(theArray);
  if (array == nullptr || !cfstandin::IsValidRange(*array, range)) return kCFNotFound;
  return cfstandin::FirstIndexOf(*array, range, value);
}

}  // extern "C"
