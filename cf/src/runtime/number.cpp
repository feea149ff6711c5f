// CFNumber: an integer or a double, with the type it was made with, and
// exact-fit conversion to every number type.
#include <CoreFoundation/CFNumber.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "runtime/runtime.h"

namespace cfstandin {
namespace {

// Keeps a number as either an int64_t or a double and converts it to whichever C type a caller
// asks for. CFNumberCreate finds the type in kNumberTypes and lets that entry's create function
// read the caller's bytes into a new Number. CFNumberGetValue finds the wanted type in the same
// table, and the entry's write function stores the nearest value it can and reports whether it is
// exact. Equality and hashing work across the two kinds, so they must be changed together.
CFTypeID NumberTypeID() {
  static const CFTypeID id = RegisterType("CFNumber");
  return id;
}

// A whole number that int64_t holds exactly: -2^63 <= real < 2^63.
bool IsWholeInt64(double real) {
  // NaN fails the first test because it equals nothing; infinity passes it and is stopped by the
  // bounds. Callers rely on this check before casting to int64_t, which is undefined for a double
  // out of range.
  return std::trunc(real) == real && real >= -9.2233720368547758e18 && real < 9.2233720368547758e18;
}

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
    // EqualObjects has compared the type identifiers before it calls this, which is what makes the
    // cast valid.
    const Number &that = static_cast<const Number &>(other);
    if (!isFloat_ && !that.isFloat_) return integer_ == that.integer_;
    if (isFloat_ && that.isFloat_)
      return real_ == that.real_ || (std::isnan(real_) && std::isnan(that.real_));
    const Number &f = isFloat_ ? *this : that;
    const Number &i = isFloat_ ? that : *this;
    // The float is turned into an integer and not the reverse, since a double cannot hold every
    // integer above 2^53: 9007199254740993 would round to 9007199254740992 and seem equal to it.
    return IsWholeInt64(f.real_) && int64_t(f.real_) == i.integer_;
  }
  CFHashCode Hash() const override {
    if (!isFloat_) return CFHashCode(integer_);
    if (std::isnan(real_)) return 0x7ff8;  // every NaN equals every other here
    // 2 and 2.0 are equal, so both must hash to 2. -0.0 also comes here and hashes to 0 like 0.0,
    // although their bits differ.
    if (IsWholeInt64(real_)) return CFHashCode(int64_t(real_));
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

template <typename T>
T Read(const void *from) {
  // Copied bytewise, so the caller's pointer need not be aligned for T.
  T value;
  std::memcpy(&value, from, sizeof value);
  return value;
}

template <typename T>
void Write(void *to, T value) {
  std::memcpy(to, &value, sizeof value);
}

template <typename T>
bool WriteInteger(void *to, const Number &number) {
  if (number.isFloat()) {
    const double real = number.real();
    // The minimum is a power of two and so exact as a double, while the int64_t maximum would
    // round up; that is why the upper bound comes from the lower. For int8_t the range is -128 up
    // to but not including 128.
    constexpr double low = double(std::numeric_limits<T>::min());
    constexpr double high = -low;  // 2^(bits-1): the first value that does not fit
    const bool fits = !std::isnan(real) && real >= low && real < high;
    // For int8_t, 300.0 stores 127, -300.0 stores -128 and NaN stores 0.
    const T value = fits ? T(real)
                         : (std::isnan(real)
                                ? T(0)
                                : (real < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max()));
    Write(to, value);
    // 3.7 passes the range test but stores 3, and 3.0 differs from 3.7, so the result is false.
    return fits && double(value) == real;
  }
  const int64_t integer = number.integer();
  const bool fits =
      integer >= int64_t(std::numeric_limits<T>::min()) && integer <= int64_t(std::numeric_limits<T>::max());
  Write(to,
        fits ? T(integer) : (integer < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max()));
  return fits;
}

template <typename T>
bool WriteFloat(void *to, const Number &number) {
  if (number.isFloat()) {
    const T value = T(number.real());
    Write(to, value);
    // NaN needs its own test as it never equals itself. As a float, 0.5 is exact and 0.1 is not.
    return double(value) == number.real() || std::isnan(number.real());
  }
  const T value = T(number.integer());
  Write(to, value);
  // Exact when the float converts back to the same integer.
  const long double back = value;
  // The range test comes first because the largest int64_t rounds up to 2^63 as a double, which
  // cannot be cast back. As a float, 16777217 becomes 16777216 and is reported inexact.
  return back >= -9.2233720368547758e18L && back < 9.2233720368547758e18L &&
         int64_t(back) == number.integer();
}

// A value of C type T read into a new number of type `type`.
template <typename T>
Number *NewNumberFrom(CFNumberType type, const void *from) {
  const T value = Read<T>(from);
  if constexpr (std::is_floating_point_v<T>) {
    return new Number(type, true, 0, value);
  } else {
    return new Number(type, false, value, 0);
  }
}

template <typename T>
bool WriteAs(void *to, const Number &number) {
  if constexpr (std::is_floating_point_v<T>) {
    return WriteFloat<T>(to, number);
  } else {
    return WriteInteger<T>(to, number);
  }
}

// How each CFNumberType is held in C (the stand-in runs on LP64 systems).
struct NumberTypeInfo {
  CFNumberType type;
  Number *(*create)(CFNumberType type, const void *from);
  bool (*write)(void *to, const Number &number);
};

template <typename T>
constexpr NumberTypeInfo HeldAs(CFNumberType type) {
  return NumberTypeInfo{type, NewNumberFrom<T>, WriteAs<T>};
}

// Several types share one C type but keep their own entries, so CFNumberGetType returns the very
// type the number was created with.
constexpr NumberTypeInfo kNumberTypes[] = {
    HeldAs<int8_t>(kCFNumberSInt8Type),      HeldAs<int16_t>(kCFNumberSInt16Type),
    HeldAs<int32_t>(kCFNumberSInt32Type),    HeldAs<int64_t>(kCFNumberSInt64Type),
    HeldAs<float>(kCFNumberFloat32Type),     HeldAs<double>(kCFNumberFloat64Type),
    HeldAs<int8_t>(kCFNumberCharType),       HeldAs<int16_t>(kCFNumberShortType),
    HeldAs<int32_t>(kCFNumberIntType),       HeldAs<int64_t>(kCFNumberLongType),
    HeldAs<int64_t>(kCFNumberLongLongType),  HeldAs<float>(kCFNumberFloatType),
    HeldAs<double>(kCFNumberDoubleType),     HeldAs<int64_t>(kCFNumberCFIndexType),
    HeldAs<int64_t>(kCFNumberNSIntegerType), HeldAs<double>(kCFNumberCGFloatType),
};

const NumberTypeInfo *FindNumberType(CFNumberType type) {
  for (const NumberTypeInfo &info : kNumberTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

const Number *AsNumber(CFTypeRef ref) { return AsKind<const Number>(ref, NumberTypeID()); }

}  // namespace
}  // namespace cfstandin

extern "C" {

CFTypeID CFNumberGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::NumberTypeID();
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void *valuePtr) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::NumberTypeInfo *info = cfstandin::FindNumberType(theType);
  if (info == nullptr || valuePtr == nullptr) return nullptr;
  return static_cast<CFNumberRef>(cfstandin::ToRef(info->create(theType, valuePtr)));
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

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Number *object = cfstandin::AsNumber(number);
  const cfstandin::NumberTypeInfo *info = cfstandin::FindNumberType(theType);
  // Here the caller's buffer stays untouched, whereas an inexact conversion returns false after
  // writing to it.
  if (object == nullptr || info == nullptr || valuePtr == nullptr) return false;
  return info->write(valuePtr, *object);
}

}  // extern "C"
