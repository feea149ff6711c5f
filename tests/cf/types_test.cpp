// Type identifiers of every CoreFoundation and CoreText type, the root and
// extra types of the test seams, and the value types (numbers, booleans,
// data, dates and the smaller types).
#include <CFStandIn/CoreTextTesting.h>
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreText/CoreText.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "cf_test_support.h"

using cftest::Held;
using cftest::Utf8;

namespace {

using TypeIDFunction = CFTypeID (*)(void);

// Holds the functions, not their results, so that the test can call each one twice and compare the
// answers.
const TypeIDFunction kCoreFoundationTypes[] = {
    CFNullGetTypeID,     CFURLGetTypeID,    CFDictionaryGetTypeID,
    CFStringGetTypeID,   CFNumberGetTypeID, CFArrayGetTypeID,
    CFBooleanGetTypeID,  CFDataGetTypeID,   CFCharacterSetGetTypeID,
    CFSetGetTypeID,      CFBagGetTypeID,    CFUUIDGetTypeID,
    CFTimeZoneGetTypeID, CFDateGetTypeID,   CFAttributedStringGetTypeID,
    CFErrorGetTypeID};

// Kept apart from the list above because the test also makes an instance from each of these
// identifiers through CTStandInCreateInstance.
const TypeIDFunction kCoreTextTypes[] = {
    CTFontGetTypeID,       CTFontCollectionGetTypeID, CTFrameGetTypeID,          CTFramesetterGetTypeID,
    CTGlyphInfoGetTypeID,  CTLineGetTypeID,           CTParagraphStyleGetTypeID, CTRunGetTypeID,
    CTTypesetterGetTypeID, CTRunDelegateGetTypeID};

// One set collects the identifiers of both libraries and the extra type, so a clash between
// CoreFoundation and CoreText shows as well as one within either.
TEST(TypeIDs, DistinctStableAndNeverTheRoot) {
  std::set<CFTypeID> seen;
  for (TypeIDFunction function : kCoreFoundationTypes) {
    const CFTypeID id = function();
    // 1 is the identifier of the root type, as RootAndExtraInstances checks, and 0 names no type.
    EXPECT_NE(id, 1u);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(function(), id) << "stable";
    EXPECT_TRUE(seen.insert(id).second) << "duplicate " << id;
  }
  for (TypeIDFunction function : kCoreTextTypes) {
    const CFTypeID id = function();
    EXPECT_NE(id, 1u);
    EXPECT_EQ(function(), id);
    EXPECT_TRUE(seen.insert(id).second) << "duplicate " << id;
    Held<CFTypeRef> instance(CTStandInCreateInstance(id));
    ASSERT_NE(instance.get(), nullptr);
    EXPECT_EQ(CFGetTypeID(instance.get()), id);
  }
  const CFTypeID extra = CFStandInExtraTypeID();
  EXPECT_NE(extra, 1u);
  EXPECT_TRUE(seen.insert(extra).second);
  // The factory refuses identifiers from outside CoreText: the extra type and CFString both give
  // null.
  EXPECT_EQ(CTStandInCreateInstance(extra), nullptr);
  EXPECT_EQ(CTStandInCreateInstance(CFStringGetTypeID()), nullptr);
}

TEST(TypeIDs, RootAndExtraInstances) {
  Held<CFTypeRef> root(CFStandInCreateRootTypeInstance());
  EXPECT_EQ(CFGetTypeID(root.get()), 1u);
  Held<CFTypeRef> extra(CFStandInCreateExtraTypeInstance());
  EXPECT_EQ(CFGetTypeID(extra.get()), CFStandInExtraTypeID());
  Held<CFStringRef> name(CFCopyTypeIDDescription(CFStringGetTypeID()));
  EXPECT_EQ(Utf8(name.get()), "CFString");
  // An identifier without a registered type has no description. The result is null, so these two
  // calls leave nothing to release.
  EXPECT_EQ(CFCopyTypeIDDescription(0), nullptr);
  EXPECT_EQ(CFCopyTypeIDDescription(1u << 30), nullptr);
}

TEST(Constants, NullBooleansAndAllocator) {
  EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  EXPECT_EQ(CFGetTypeID(kCFBooleanFalse), CFBooleanGetTypeID());
  EXPECT_NE(kCFBooleanTrue, kCFBooleanFalse);
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  // Passes an object of another type on purpose: kCFNull must read as false and not be taken for a
  // boolean.
  EXPECT_FALSE(CFBooleanGetValue(reinterpret_cast<CFBooleanRef>(kCFNull)));
  // The default allocator is the null pointer, which is why the tests can pass nullptr as the
  // allocator.
  EXPECT_EQ(kCFAllocatorDefault, nullptr);
  // The release has no matching retain. On an ordinary object that would be an error; a constant
  // must keep its count, however often it is released.
  const CFIndex count = CFGetRetainCount(kCFNull);
  CFRelease(kCFNull);
  EXPECT_EQ(CFGetRetainCount(kCFNull), count);
}

// Conversion between number types: exact fits succeed, others report false.
struct NumberCase {
  const char *name;
  CFNumberType fromType;
  double value;  // stored in the from-type
  CFNumberType toType;
  bool exact;
  // Checked even when `exact` is false, since a failed conversion still delivers its nearest
  // result: 70000 read as 16 bits clamps to 32767, and 2.5 read as an integer is cut to 2.
  double converted;
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

// CFNumberCreate reads the value through an untyped pointer, so T must have the size and kind that
// `type` names. MakeAny keeps the two in step.
template <typename T>
Held<CFNumberRef> MakeNumber(CFNumberType type, double value) {
  const T typed = static_cast<T>(value);
  return Held<CFNumberRef>(CFNumberCreate(nullptr, type, &typed));
}

// Types without a case of their own are stored from a double, which is right for
// kCFNumberFloat64Type. Any other type added to the table needs its own case here.
Held<CFNumberRef> MakeAny(CFNumberType type, double value) {
  switch (type) {
    case kCFNumberSInt8Type:
      return MakeNumber<int8_t>(type, value);
    case kCFNumberSInt16Type:
      return MakeNumber<int16_t>(type, value);
    case kCFNumberSInt32Type:
      return MakeNumber<int32_t>(type, value);
    case kCFNumberSInt64Type:
      return MakeNumber<int64_t>(type, value);
    case kCFNumberFloat32Type:
      return MakeNumber<float>(type, value);
    default:
      return MakeNumber<double>(type, value);
  }
}

// Reads the number as `type` and widens the result to double, so that one comparison serves every
// row. `exact` receives what CFNumberGetValue returned.
double ReadAny(CFNumberRef number, CFNumberType type, bool *exact) {
  union {
    int8_t s8;
    int16_t s16;
    int32_t s32;
    int64_t s64;
    float f32;
    double f64;
  } out;
  // If the call writes nothing, the result is then a defined 0 and not leftover memory.
  std::memset(&out, 0, sizeof out);
  *exact = CFNumberGetValue(number, type, &out);
  // The member read back must be the one whose type was asked for, because the call fills only
  // that many bytes of the union.
  switch (type) {
    case kCFNumberSInt8Type:
      return out.s8;
    case kCFNumberSInt16Type:
      return out.s16;
    case kCFNumberSInt32Type:
      return out.s32;
    case kCFNumberSInt64Type:
      // A double holds whole numbers exactly up to 2^53; larger 64-bit values in the table could
      // be rounded here.
      return double(out.s64);
    case kCFNumberFloat32Type:
      return out.f32;
    default:
      return out.f64;
  }
}

TEST_P(NumberTest, GetValueConverts) {
  const NumberCase &c = GetParam();
  Held<CFNumberRef> number = MakeAny(c.fromType, c.value);
  ASSERT_NE(number.get(), nullptr);
  // The number must keep the type it was created with, not widen to a larger one.
  EXPECT_EQ(CFNumberGetType(number.get()), c.fromType);
  bool exact = false;
  const double converted = ReadAny(number.get(), c.toType, &exact);
  EXPECT_EQ(exact, c.exact);
  // Exact comparison of doubles works because each expected value went through the same narrowing:
  // 0.1 read as a float is compared with double(0.1f), not with 0.1.
  EXPECT_EQ(converted, c.converted);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, NumberTest,
    ::testing::Values(
        NumberCase{"IntToInt", kCFNumberSInt32Type, 70000, kCFNumberSInt64Type, true, 70000},
        NumberCase{"IntTooBigForShort", kCFNumberSInt32Type, 70000, kCFNumberSInt16Type, false, 32767},
        NumberCase{"NegativeTooSmallForByte", kCFNumberSInt32Type, -200, kCFNumberSInt8Type, false, -128},
        NumberCase{"IntToDouble", kCFNumberSInt64Type, 12345, kCFNumberFloat64Type, true, 12345},
        NumberCase{"WholeDoubleToInt", kCFNumberFloat64Type, 42, kCFNumberSInt32Type, true, 42},
        NumberCase{"FractionToInt", kCFNumberFloat64Type, 2.5, kCFNumberSInt32Type, false, 2},
        NumberCase{"DoubleToFloatLossy", kCFNumberFloat64Type, 0.1, kCFNumberFloat32Type, false,
                   double(0.1f)},
        NumberCase{"FloatToDouble", kCFNumberFloat32Type, 0.5, kCFNumberFloat64Type, true, 0.5}),
    [](const auto &info) { return std::string(info.param.name); });

// Numbers compare by value, whatever they are stored as. Equal numbers must also hash alike, or a
// 3 used as a dictionary key would not be found by 3.0.
TEST(Number, EqualityAcrossKindsAndBadArguments) {
  Held<CFNumberRef> integer = MakeAny(kCFNumberSInt32Type, 3);
  Held<CFNumberRef> real = MakeAny(kCFNumberFloat64Type, 3.0);
  Held<CFNumberRef> other = MakeAny(kCFNumberFloat64Type, 3.5);
  EXPECT_TRUE(CFEqual(integer.get(), real.get()));
  EXPECT_EQ(CFHash(integer.get()), CFHash(real.get()));
  EXPECT_FALSE(CFEqual(integer.get(), other.get()));
  EXPECT_TRUE(CFNumberIsFloatType(real.get()));
  EXPECT_FALSE(CFNumberIsFloatType(integer.get()));
  const int value = 1;
  // An unknown type and a missing value pointer both give null, not a number with arbitrary
  // content.
  EXPECT_EQ(CFNumberCreate(nullptr, 99, &value), nullptr);
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberIntType, nullptr), nullptr);
  int out = 0;
  // A null number or a null destination is reported as false.
  EXPECT_FALSE(CFNumberGetValue(nullptr, kCFNumberIntType, &out));
  EXPECT_FALSE(CFNumberGetValue(integer.get(), kCFNumberIntType, nullptr));
}

TEST(DataAndDate, HoldWhatTheyWereGiven) {
  const UInt8 bytes[] = {0, 1, 2, 0xFF};
  Held<CFDataRef> data(CFDataCreate(nullptr, bytes, 4));
  ASSERT_EQ(CFDataGetLength(data.get()), 4);
  EXPECT_EQ(std::memcmp(CFDataGetBytePtr(data.get()), bytes, 4), 0);
  Held<CFDataRef> same(CFDataCreate(nullptr, bytes, 4));
  EXPECT_TRUE(CFEqual(data.get(), same.get()));
  // A null pointer is accepted when the length is 0 and gives empty data; with a length of 3,
  // below, there is nothing to copy and creation fails.
  Held<CFDataRef> empty(CFDataCreate(nullptr, nullptr, 0));
  EXPECT_EQ(CFDataGetLength(empty.get()), 0);
  EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);

  // The half second is exact in binary, so the time can be compared without a tolerance.
  Held<CFDateRef> date(CFDateCreate(nullptr, 86400.5));
  EXPECT_EQ(CFDateGetAbsoluteTime(date.get()), 86400.5);
  // 2020-01-01 UTC is 599616000 s after 2001-01-01.
  EXPECT_GT(CFAbsoluteTimeGetCurrent(), 599616000.0);
  EXPECT_EQ(CFDateGetAbsoluteTime(nullptr), 0.0);

  // Dates compare their times with ==, as the framework's do: two NaN dates
  // (a binary list may hold one) are unequal, though each equals itself.
  Held<CFDateRef> again(CFDateCreate(nullptr, 86400.5));
  EXPECT_TRUE(CFEqual(date.get(), again.get()));
  // Two separate objects are needed: comparing a date with itself can succeed by identity, without
  // looking at the time.
  Held<CFDateRef> nan(CFDateCreate(nullptr, std::nan("")));
  Held<CFDateRef> otherNan(CFDateCreate(nullptr, std::nan("")));
  EXPECT_TRUE(CFEqual(nan.get(), nan.get()));
  EXPECT_FALSE(CFEqual(nan.get(), otherNan.get()));
}

TEST(SmallTypes, EachCanBeMadeAndAnswers) {
  Held<CFUUIDRef> uuid(CFUUIDCreate(nullptr));
  Held<CFUUIDRef> otherUuid(CFUUIDCreate(nullptr));
  Held<CFStringRef> uuidText(CFUUIDCreateString(nullptr, uuid.get()));
  const std::string text = Utf8(uuidText.get());
  // 32 hexadecimal digits and 4 hyphens make 36 characters. The assertion also guards the index
  // used next.
  ASSERT_EQ(text.size(), 36u);
  // The groups have 8, 4, 4, 4 and 12 digits, so the third begins at 8 + 1 + 4 + 1 = 14, and its
  // first digit is the version.
  EXPECT_EQ(text[14], '4') << "version 4";
  EXPECT_FALSE(CFEqual(uuid.get(), otherUuid.get()));

  // 5400 seconds are 1 hour 30 minutes, and the negative sign puts the zone west of GMT:
  // "GMT-0130".
  Held<CFTimeZoneRef> zone(CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, -5400));
  EXPECT_EQ(Utf8(CFTimeZoneGetName(zone.get())), "GMT-0130");
  EXPECT_EQ(CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, NAN), nullptr);

  Held<CFAttributedStringRef> attributed(CFAttributedStringCreate(nullptr, CFSTR("text"), nullptr));
  // Compares pointers, not text: the attributed string must hand back the very constant it was
  // given, and both CFSTR("text") must be one object.
  EXPECT_EQ(CFAttributedStringGetString(attributed.get()), CFSTR("text"));

  Held<CFErrorRef> error(CFErrorCreate(nullptr, kCFErrorDomainPOSIX, 2, nullptr));
  EXPECT_EQ(CFErrorGetCode(error.get()), 2);
  EXPECT_EQ(Utf8(CFErrorGetDomain(error.get())), "NSPOSIXErrorDomain");

  // Predefined sets come from a Get function and are not released, whereas the vowel set below is
  // created here and needs a Held.
  CFCharacterSetRef digits = CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit);
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(digits, '7'));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(digits, 'x'));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(CFCharacterSetGetPredefined(kCFCharacterSetWhitespace), ' '));
  // An unknown set number gives null, not an empty set.
  EXPECT_EQ(CFCharacterSetGetPredefined(99), nullptr);
  Held<CFCharacterSetRef> vowels(CFCharacterSetCreateWithCharactersInString(nullptr, CFSTR("aeiou")));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(vowels.get(), 'e'));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(vowels.get(), 'b'));

  // Borrows the objects made above, which their Held variables keep alive to the end of the test.
  // A new small type needs a row here for its identifier to be checked.
  const struct {
    CFTypeRef object;
    TypeIDFunction typeID;
  } made[] = {{uuid.get(), CFUUIDGetTypeID},
              {zone.get(), CFTimeZoneGetTypeID},
              {attributed.get(), CFAttributedStringGetTypeID},
              {error.get(), CFErrorGetTypeID},
              {digits, CFCharacterSetGetTypeID},
              {vowels.get(), CFCharacterSetGetTypeID}};
  for (const auto &m : made) EXPECT_EQ(CFGetTypeID(m.object), m.typeID());
}

}  // namespace
