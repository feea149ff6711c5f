// CFNumber: an integer or a double, with the type it was made with, and
// exact-fit conversion to every number type.
#include <CoreFoundation/CFNumber.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime.h"

namespace cfstandin {
namespace {

// Keeps each number as an immutable object holding the type it was created with and either a
// 64-bit integer or a double, told apart by a flag. The C functions look the requested type up in
// a table that reduces it to one of six storage forms, and that form selects the width to read or
// write. Creation widens the caller's value; reading it back narrows it and reports whether
// anything was lost. Equality and hashing work on the value alone, so the creation type plays no
// part in them.
CFTypeID NumberTypeID() {
  static const CFTypeID id = RegisterType("CFNumber");
  return id;
}

enum class Storage { kSigned8, kSigned16, kSigned32, kSigned64, kFloat32, kFloat64 };

// How each CFNumberType is held in C (the stand-in runs on LP64 systems).
struct NumberTypeInfo {
  CFNumberType type;
  Storage storage;
};

constexpr NumberTypeInfo kNumberTypes[] = {
    {kCFNumberSInt8Type, Storage::kSigned8},      {kCFNumberSInt16Type, Storage::kSigned16},
    {kCFNumberSInt32Type, Storage::kSigned32},    {kCFNumberSInt64Type, Storage::kSigned64},
    {kCFNumberFloat32Type, Storage::kFloat32},    {kCFNumberFloat64Type, Storage::kFloat64},
    {kCFNumberCharType, Storage::kSigned8},       {kCFNumberShortType, Storage::kSigned16},
    {kCFNumberIntType, Storage::kSigned32},       {kCFNumberLongType, Storage::kSigned64},
    {kCFNumberLongLongType, Storage::kSigned64},  {kCFNumberFloatType, Storage::kFloat32},
    {kCFNumberDoubleType, Storage::kFloat64},     {kCFNumberCFIndexType, Storage::kSigned64},
    {kCFNumberNSIntegerType, Storage::kSigned64}, {kCFNumberCGFloatType, Storage::kFloat64},
};

// Null for a type outside the table, which CFNumberCreate and CFNumberGetValue both turn into
// failure.
const NumberTypeInfo *FindNumberType(CFNumberType type) {
  for (const NumberTypeInfo &info : kNumberTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

bool IsFloat(Storage storage) { return storage == Storage::kFloat32 || storage == Storage::kFloat64; }

class Number final : public Object {
 public:
  Number(CFNumberType type, bool isFloat, int64_t integer, double real)
      : Object(NumberTypeID()), type_(type), isFloat_(isFloat), integer_(integer), real_(real) {}

  CFNumberType type() const { return type_; }
  bool isFloat() const { return isFloat_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }

  // Numbers are equal by value, across integer and float kinds.
  bool Equals(const Object &other) const override {
    // The cast is unchecked, so `other` must already be known to be a Number.
    const Number &that = static_cast<const Number &>(other);
    if (!isFloat_ && !that.isFloat_) return integer_ == that.integer_;
    if (isFloat_ && that.isFloat_)
      return real_ == that.real_ || (std::isnan(real_) && std::isnan(that.real_));
    // The float is brought to the integer, not the reverse: 2^53 + 1 as a double rounds to 2^53
    // and would wrongly equal it. The range test has to come before the cast, since converting a
    // double outside int64_t is undefined.
    const Number &f = isFloat_ ? *this : that;
    const Number &i = isFloat_ ? that : *this;
    return std::trunc(f.real_) == f.real_ && f.real_ >= -9.2233720368547758e18 &&
           f.real_ < 9.2233720368547758e18 && int64_t(f.real_) == i.integer_;
  }
  // Must agree with Equals: 3 and 3.0 are equal, so a whole double in range hashes as its integer.
  // That also gives 0.0 and -0.0 the same hash.
  CFHashCode Hash() const override {
    if (!isFloat_) return CFHashCode(integer_);
    if (std::isnan(real_)) return 0x7ff8;  // every NaN equals every other here
    if (std::trunc(real_) == real_ && real_ >= -9.2233720368547758e18 && real_ < 9.2233720368547758e18) {
      return CFHashCode(int64_t(real_));
    }
    // Only fractions, infinities and doubles beyond the int64_t range get here, where equal values
    // have equal bits.
    CFHashCode bits;
    std::memcpy(&bits, &real_, sizeof bits);
    return bits;
  }
  std::string Describe() const override {
    return isFloat_ ? std::to_string(real_) : std::to_string(integer_);
  }

 private:
  const CFNumberType type_;
  const bool isFloat_;
  const int64_t integer_;
  const double real_;
};

// Copying the bytes means `from` need not be aligned for T.
template <typename T>
T Read(const void *from) {
  T value;
  std::memcpy(&value, from, sizeof value);
  return value;
}

template <typename T>
void Write(void *to, T value) {
  std::memcpy(to, &value, sizeof value);
}

// Writes a value even when it returns false: the fraction is cut off and anything out of range is
// clamped. For int8_t, 3.7 writes 3 and 300 writes 127, both returning false; NaN writes 0.
template <typename T>
bool WriteInteger(void *to, const Number &number) {
  if (number.isFloat()) {
    const double real = number.real();
    // The minimum is a power of two and exact as a double. The int64_t maximum is not: it would
    // round up to 2^63 and let that value through to an overflowing cast.
    constexpr double low = double(std::numeric_limits<T>::min());
    constexpr double high = -low;  // 2^(bits-1): the first value that does not fit
    const bool fits = !std::isnan(real) && real >= low && real < high;
    const T value = fits ? T(real)
                         : (std::isnan(real)
                                ? T(0)
                                : (real < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max()));
    Write(to, value);
    return fits && double(value) == real;
  }
  const int64_t integer = number.integer();
  const bool fits =
      integer >= int64_t(std::numeric_limits<T>::min()) && integer <= int64_t(std::numeric_limits<T>::max());
  Write(to,
        fits ? T(integer) : (integer < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max()));
  return fits;
}

// Writes the nearest value T can give and returns whether it is exact: 0.1 held as a double
// returns false for float. NaN needs its own test because it never compares equal to itself.
template <typename T>
bool WriteFloat(void *to, const Number &number) {
  if (number.isFloat()) {
    const T value = T(number.real());
    Write(to, value);
    return double(value) == number.real() || std::isnan(number.real());
  }
  const T value = T(number.integer());
  Write(to, value);
  // Exact when the float converts back to the same integer.
  const long double back = value;
  // The largest int64_t rounds up to 2^63 as a float or double, so the range is tested before
  // casting back. 16777217 as a float comes back as 16777216 and returns false.
  return back >= -9.2233720368547758e18L && back < 9.2233720368547758e18L &&
         int64_t(back) == number.integer();
}

// The type ID test is what makes the downcast valid; a reference to another kind of object gives
// null.
const Number *AsNumber(CFTypeRef ref) {
  const Object *object = FromRef(ref);
  if (object == nullptr || object->typeID() != NumberTypeID()) return nullptr;
  return static_cast<const Number *>(object);
}

}  // namespace
}  // namespace cfstandin

extern "C" {

CFTypeID CFNumberGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::NumberTypeID();
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void *valuePtr) {
  CFSTANDIN_COUNT_CALL();
  using cfstandin::Read;
  using cfstandin::Storage;
  const cfstandin::NumberTypeInfo *info = cfstandin::FindNumberType(theType);
  if (info == nullptr || valuePtr == nullptr) return nullptr;
  // Only one of the two is filled below; the other stays 0 in the object.
  int64_t integer = 0;
  double real = 0;
  switch (info->storage) {
    case Storage::kSigned8:
      integer = Read<int8_t>(valuePtr);
      break;
    case Storage::kSigned16:
      integer = Read<int16_t>(valuePtr);
      break;
    case Storage::kSigned32:
      integer = Read<int32_t>(valuePtr);
      break;
    case Storage::kSigned64:
      integer = Read<int64_t>(valuePtr);
      break;
    case Storage::kFloat32:
      real = Read<float>(valuePtr);
      break;
    case Storage::kFloat64:
      real = Read<double>(valuePtr);
      break;
  }
  const bool isFloat = cfstandin::IsFloat(info->storage);
  // The type is stored as the caller gave it, not as its storage form, so CFNumberGetType returns
  // the same constant.
  return static_cast<CFNumberRef>(cfstandin::ToRef(new cfstandin::Number(theType, isFloat, integer, real)));
}

CFNumberType CFNumberGetType(CFNumberRef number) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Number *object = cfstandin::AsNumber(number);
  return object != nullptr ? object->type() : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Number *object = cfstandin::AsNumber(number);
  return object != nullptr && object->isFloat();
}

// False has two meanings: with a bad argument `valuePtr` is left untouched, while after an inexact
// conversion it holds the clamped or rounded value. The buffer must have room for the storage form
// of `theType`, up to 8 bytes.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr) {
  CFSTANDIN_COUNT_CALL();
  using cfstandin::Storage;
  const cfstandin::Number *object = cfstandin::AsNumber(number);
  const cfstandin::NumberTypeInfo *info = cfstandin::FindNumberType(theType);
  if (object == nullptr || info == nullptr || valuePtr == nullptr) return false;
  switch (info->storage) {
    case Storage::kSigned8:
      return cfstandin::WriteInteger<int8_t>(valuePtr, *object);
    case Storage::kSigned16:
      return cfstandin::WriteInteger<int16_t>(valuePtr, *object);
    case Storage::kSigned32:
      return cfstandin::WriteInteger<int32_t>(valuePtr, *object);
    case Storage::kSigned64:
      return cfstandin::WriteInteger<int64_t>(valuePtr, *object);
    case Storage::kFloat32:
      return cfstandin::WriteFloat<float>(valuePtr, *object);
    case Storage::kFloat64:
      return cfstandin::WriteFloat<double>(valuePtr, *object);
  }
  return false;
}

}  // extern "C"
