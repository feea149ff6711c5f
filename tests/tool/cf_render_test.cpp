// How returned CoreFoundation objects are shown: each type's value as JSON.
#include "cf_render.h"

#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cf_ref.h"
#include "json_writer.h"

namespace kqzhost {
namespace {

// Builds CoreFoundation objects, renders them and compares the result with the expected JSON or
// text. The small factories return a reference the caller owns, and CFOwned holds it for the
// length of a test or until a container has retained it. Most rows go through RenderCFValue and
// the one-line writer, while dates at the edges of the range and broken UTF-16 go straight to the
// text conversions. Containers are built with the CFType callbacks, which is what lets the
// factories drop their own references on return.
CFStringRef Str(const char *text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

struct RenderCase {
  const char *name;
  // A function instead of an object, so the reference is created when the test runs and copies of
  // the table row own nothing.
  std::function<CFTypeRef()> make;  // +1
  std::string json;
};

class RenderTest : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, ShowsTheValue) {
  CFOwned<CFTypeRef> object(GetParam().make());
  ASSERT_TRUE(object);
  EXPECT_EQ(WriteJsonLine(RenderCFValue(object.get())), GetParam().json);
}

// The type decides which argument is read; the other is ignored. CFNumberCreate reads through a
// bare pointer, so the type must match the variable's size, as kCFNumberSInt64Type matches long
// long.
CFTypeRef Number(CFNumberType type, double d, long long i) {
  return type == kCFNumberFloat64Type ? CFNumberCreate(nullptr, type, &d) : CFNumberCreate(nullptr, type, &i);
}

CFTypeRef TagList() {
  CFOwned<CFStringRef> a(Str("demo"));
  const void *values[] = {a.get(), kCFBooleanTrue};
  // The array callbacks retain each value, so the string survives the release of a at the end of
  // this function. kCFBooleanTrue is a constant and needs no release.
  return CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
}

// One entry only: CFDictionary promises no order, so with two the expected text could not be
// fixed.
CFTypeRef Limits() {
  CFOwned<CFStringRef> key(Str("MaxItems"));
  CFOwned<CFTypeRef> value(Number(kCFNumberSInt64Type, 0, 42));
  const void *keys[] = {key.get()};
  const void *values[] = {value.get()};
  return CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}

CFTypeRef Data(const char *bytes, CFIndex n) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(bytes), n);
}

CFTypeRef FileURL() {
  CFOwned<CFStringRef> path(Str("/tmp/a b"));
  // The last argument marks the path as a directory, which gives the URL its closing slash; the
  // blank becomes %20.
  return CFURLCreateWithFileSystemPath(nullptr, path.get(), kCFURLPOSIXPathStyle, true);
}

// 2024-05-01T12:30:00Z is 736259400 seconds after 2001-01-01.
constexpr CFAbsoluteTime kMay2024 = 736259400.0;

// Base64 pads by what is left after groups of three bytes: five bytes leave two and end in one
// "=", four leave one and end in "==". A real with a whole value keeps its ".0", so 3.0 is not
// taken for an integer. Milliseconds appear only when they are not zero. The lambda at the end
// turns the name into the test's suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    CF, RenderTest,
    testing::Values(RenderCase{"String", [] { return CFTypeRef(Str("Grüße")); }, "\"Grüße\""},
                    RenderCase{"EmptyString", [] { return CFTypeRef(Str("")); }, "\"\""},
                    RenderCase{"Integer", [] { return Number(kCFNumberSInt64Type, 0, -42); }, "-42"},
                    RenderCase{"Real", [] { return Number(kCFNumberFloat64Type, 0.5, 0); }, "0.5"},
                    RenderCase{"WholeReal", [] { return Number(kCFNumberFloat64Type, 3.0, 0); }, "3.0"},
                    RenderCase{"Array", TagList, "[\"demo\", true]"},
                    RenderCase{"Dictionary", Limits, "{\"MaxItems\": 42}"},
                    RenderCase{"DataPadsTwo", [] { return Data("KQZ!x", 5); }, "\"S1FaIXg=\""},
                    RenderCase{"DataPadsOne", [] { return Data("KQ", 2); }, "\"S1E=\""},
                    RenderCase{"DataExact", [] { return Data("KQZ!", 4); }, "\"S1FaIQ==\""},
                    RenderCase{"EmptyData", [] { return Data("", 0); }, "\"\""},
                    RenderCase{"Date", [] { return CFTypeRef(CFDateCreate(nullptr, kMay2024)); },
                               "\"2024-05-01T12:30:00Z\""},
                    RenderCase{"DateWithMilliseconds",
                               [] { return CFTypeRef(CFDateCreate(nullptr, kMay2024 + 0.25)); },
                               "\"2024-05-01T12:30:00.250Z\""},
                    RenderCase{"DateBefore2001", [] { return CFTypeRef(CFDateCreate(nullptr, -1.0)); },
                               "\"2000-12-31T23:59:59Z\""},
                    RenderCase{"FileURL", FileURL, "\"file:///tmp/a%20b/\""}),
    [](const testing::TestParamInfo<RenderCase> &info) { return std::string(info.param.name); });

struct DateCase {
  const char *name;
  CFAbsoluteTime time;
  const char *text;
};

class DateTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTest, RendersEveryRepresentableDateOrSaysItIsOutOfRange) {
  EXPECT_EQ(ISO8601Of(GetParam().time), GetParam().text);
}

// 400 Gregorian years are 146097 days exactly, so 79,000,000 of them from
// 1970-01-01 land on a first of January again; 978307200 s is 1970 to 2001.
constexpr double kCycles = 12622780800.0 * 79000000.0;

// Past year 9999 the year takes a sign, and the second before year 0001 falls in year 0000.
// 59.9996 s rounds to 60.000, so the minute becomes 31 and no fraction is left; -0.25 s is 0.75 s
// after the second before. In the far rows 79,000,000 cycles are 31,600,000,000 years, and 1970
// minus that is -31599998030. Doubles of that size are 128 s apart, but whole days are multiples
// of 128 s, so the sums stay exact.
INSTANTIATE_TEST_SUITE_P(
    CF, DateTest,
    testing::Values(DateCase{"LastOfYear9999", 252423993599.0, "9999-12-31T23:59:59Z"},
                    DateCase{"Year10000IsExpanded", 252423993600.0, "+10000-01-01T00:00:00Z"},
                    DateCase{"YearOne", -63113904000.0, "0001-01-01T00:00:00Z"},
                    DateCase{"YearZero", -63113904001.0, "0000-12-31T23:59:59Z"},
                    DateCase{"MillisecondsCarryIntoTheMinute", kMay2024 + 59.9996, "2024-05-01T12:31:00Z"},
                    DateCase{"NegativeFraction", -0.25, "2000-12-31T23:59:59.750Z"},
                    DateCase{"FarPast", -kCycles - 978307200.0, "-31599998030-01-01T00:00:00Z"},
                    DateCase{"FarFuture", kCycles - 978307200.0, "+31600001970-01-01T00:00:00Z"},
                    DateCase{"HugeIsOutOfRange", 1e300, "date out of range (1e+300 s from 2001-01-01)"},
                    DateCase{"HugeNegativeIsOutOfRange", -1e300,
                             "date out of range (-1e+300 s from 2001-01-01)"},
                    DateCase{"InfinityIsOutOfRange", HUGE_VAL, "date out of range (inf s from 2001-01-01)"},
                    DateCase{"NaNIsOutOfRange", NAN, "date out of range (nan s from 2001-01-01)"}),
    [](const testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

TEST(CF, LoneSurrogatesBecomeReplacementCharactersAndPairsStayWhole) {
  // 0xD800 is followed by 'b' and 0xDC00 has no high half before it, so each is alone; 0xD83D with
  // 0xDE00 is a pair and becomes one four-byte sequence; 0xDBFF is cut off by the end.
  const UniChar units[] = {'a', 0xD800, 'b', 0xDC00, 0xD83D, 0xDE00, 0xDBFF};
  CFOwned<CFStringRef> text(CFStringCreateWithCharacters(nullptr, units, 7));
  ASSERT_TRUE(text);
  // The literal is split before the b because a hex escape would take it as a further digit.
  EXPECT_EQ(UTF8Of(text.get()),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

// Keys that differ only in lone surrogates are equal once shown: both are kept.
TEST(CF, DictionaryKeysEqualOnceShownStayTwoMembers) {
  const UniChar high[] = {'a', 0xD800};
  const UniChar low[] = {'a', 0xDC00};
  CFOwned<CFStringRef> first(CFStringCreateWithCharacters(nullptr, high, 2));
  CFOwned<CFStringRef> second(CFStringCreateWithCharacters(nullptr, low, 2));
  CFOwned<CFTypeRef> one(Number(kCFNumberSInt64Type, 0, 1));
  CFOwned<CFTypeRef> two(Number(kCFNumberSInt64Type, 0, 2));
  const void *keys[] = {first.get(), second.get()};
  const void *values[] = {one.get(), two.get()};
  CFOwned<CFDictionaryRef> dictionary(CFDictionaryCreate(
      nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  const Value shown = RenderCFValue(dictionary.get());
  ASSERT_EQ(shown.members.size(), 2u);
  EXPECT_EQ(shown.members[0].first, "a\xEF\xBF\xBD");
  // The first key shown keeps the plain text and the next equal one gets a number, starting at 2.
  EXPECT_EQ(shown.members[1].first, "a\xEF\xBF\xBD #2");
  // Either key may come first in the dictionary, so only the sum of the values, 1 + 2, is certain.
  EXPECT_EQ(shown.members[0].second.integer + shown.members[1].second.integer, 3);
}

TEST(CF, NullAndTheNullObjectAreNull) {
  EXPECT_TRUE(RenderCFValue(nullptr).IsNull());
  EXPECT_TRUE(RenderCFValue(kCFNull).IsNull());
}

// A new UUID differs on each run, so only the kind and a non-empty text can be checked.
TEST(CF, OtherTypesShowTheirDescription) {
  CFOwned<CFUUIDRef> uuid(CFUUIDCreate(nullptr));
  const Value shown = RenderCFValue(uuid.get());
  EXPECT_EQ(shown.kind, Value::Kind::kString);
  EXPECT_FALSE(shown.text.empty());
}

}  // namespace
}  // namespace kqzhost
