// Values that must arrive exactly or break the list (dates of any year,
// integers at and past their range), and info files in every text form:
// XML after a byte-order mark, in UTF-16 or UTF-32, and OpenStep text.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bundle_test_support.h"
#include "plist_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::TempTree;
using bundle_test::TextOf;

// The value of `key` in the info dictionary of a bundle whose info file
// holds `bytes`, passed to `check` while the bundle lives.
template <typename Check>
void WithInfoValue(const std::string &bytes, CFStringRef key, Check check) {
  TempTree tree;
  tree.Write("B.bundle/Info.plist", bytes);
  // Declared after the tree, so the bundle is released before the tree is destroyed.
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  // On failure this returns from the helper only: check is not called, and the calling test goes
  // on after the call.
  ASSERT_TRUE(bundle);
  // The value is borrowed from the info dictionary, so check must not keep it. It gets null both
  // when the key is absent and when the whole list was refused.
  check(CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), key));
}

std::string XmlWith(const std::string &element) {
  // The second pair stands after the element under test. It keeps the dictionary from being empty
  // when only v is left out, so in the XML tests a count of 0 means that the whole list was
  // refused.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>v</key>" + element +
         "<key>CFBundleIdentifier</key><string>x</string></dict></plist>\n";
}

std::optional<double> DateOf(CFTypeRef value) {
  // A missing value and one of another type both give nothing, so neither can pass for a date of 0
  // seconds.
  if (value == nullptr || CFGetTypeID(value) != CFDateGetTypeID()) return std::nullopt;
  return CFDateGetAbsoluteTime(static_cast<CFDateRef>(value));
}

struct DateCase {
  // Becomes part of the test's name, where GoogleTest takes only letters, digits and underscores,
  // and no name twice in one suite.
  const char *name;
  std::string bytes;
  std::optional<double> seconds;  // since 2001; nothing: the list is broken
};

std::string BinaryDate(double seconds) {
  // Three objects: 0 is the dictionary, 1 its key and 2 its date. The count given here must match
  // what is added below, since it sets the width of the references.
  plist_test::BinaryListBuilder list(3);
  list.Dictionary({1}, {2});
  list.Ascii("v");
  list.Date(seconds);
  return list.Bytes();
}

std::vector<DateCase> DateCases() {
  // The seconds are whole days times 86400. 1900 to 2001 is 101 * 365 + 25 leap days = 36890 days,
  // hence -3187296000. Month 13 of 2001 is 365 days on, 31536000. Day 0 of January is 31 December,
  // and its hour 24 is midnight of the 1st, so 0. Year -1 lies 731 days before year 1, because a
  // year 0 of 366 days is counted between them.
  return {
      {"XmlReferenceDate", XmlWith("<date>2001-01-01T00:00:00Z</date>"), 0.0},
      {"Xml1900", XmlWith("<date>1900-01-01T00:00:00Z</date>"), -3187296000.0},
      {"Xml2100", XmlWith("<date>2100-01-01T00:00:00Z</date>"), 3124137600.0},
      {"XmlYearOne", XmlWith("<date>0001-01-01T00:00:00Z</date>"), -63113904000.0},
      {"XmlYear9999", XmlWith("<date>9999-12-31T23:59:59Z</date>"), 252423993599.0},
      // Fields out of range are not refused: they add on, as the framework's
      // calendar arithmetic does (month 13 is the next January).
      {"XmlMonthThirteen", XmlWith("<date>2001-13-01T00:00:00Z</date>"), 31536000.0},
      {"XmlDayZeroHour24", XmlWith("<date>2001-01-00T24:00:00Z</date>"), 0.0},
      {"XmlNegativeYear", XmlWith("<date>-0001-01-01T00:00:00Z</date>"), -63177062400.0},
      {"XmlBlankBeforeTheClose", XmlWith("<date>2001-01-01T00:00:00Z </date>"), std::nullopt},
      {"XmlShortField", XmlWith("<date>2001-1-01T00:00:00Z</date>"), std::nullopt},
      {"XmlNotADate", XmlWith("<date>yesterday</date>"), std::nullopt},
      {"Binary1900", BinaryDate(-3187296000.0), -3187296000.0},
      {"Binary2100", BinaryDate(3124137600.0), 3124137600.0},
      {"BinaryFraction", BinaryDate(-1e11 + 0.25), -1e11 + 0.25},
      {"BinaryFarFuture", BinaryDate(1e15), 1e15},
  };
}

class DateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTest, EveryDateSurvives) {
  // The comparison is exact, with no tolerance: the fraction .25 must survive too. Two empty
  // optionals are equal, which is how the refused dates pass.
  WithInfoValue(GetParam().bytes, CFSTR("v"),
                [&](CFTypeRef value) { EXPECT_EQ(DateOf(value), GetParam().seconds); });
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, DateTest, ::testing::ValuesIn(DateCases()),
                         [](const auto &info) { return std::string(info.param.name); });

struct IntegerCase {
  const char *name;
  const char *text;
  std::optional<SInt64> value;  // nothing: the whole list is an error
};

// The edges are one apart. 18446744073709551615 is 2^64 - 1, all 64 bits set, which reads as -1 in
// a signed number; one more no longer fits and breaks the list. Below zero the last good value is
// -2^63, and one less is refused.
const IntegerCase kIntegers[] = {
    {"Plain", "42", 42},
    {"LeadingBlanks", " \t\n42", 42},
    {"BlanksAfterTheSign", "- 42", -42},
    // Nothing but digits may stand before the close tag, not even a blank.
    {"TrailingBlank", "42\n", std::nullopt},
    {"Plus", "+7", 7},
    {"Hexadecimal", "0x1F", 31},
    {"Zero", "0", 0},
    {"SignedMinimum", "-9223372036854775808", INT64_MIN},
    {"SignedMaximum", "9223372036854775807", INT64_MAX},
    // Above the signed range: the bits are kept in a signed number.
    {"UnsignedMaximum", "18446744073709551615", -1},
    {"PastUnsigned", "18446744073709551616", std::nullopt},
    {"FarPast", "999999999999999999999999999", std::nullopt},
    {"BelowSigned", "-9223372036854775809", std::nullopt},
    // Leading zeros are decimal zeros (libplist read octal, the framework does not).
    {"LeadingZero", "010", 10},
    {"OnlyZeros", "000", 0},
    {"HexWithoutDigits", "0x", std::nullopt},
    {"HexDigitInDecimal", "1f", std::nullopt},
    {"Empty", "", std::nullopt},
    {"TrailingText", "12abc", std::nullopt},
};

class IntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTest, KeptExactlyOrTheListIsBroken) {
  const IntegerCase &c = GetParam();
  TempTree tree;
  // The text goes between the tags unchanged, so blanks and line breaks in the table reach the
  // reader as they stand.
  tree.Write("B.bundle/Info.plist", XmlWith(std::string("<integer>") + c.text + "</integer>"));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  ASSERT_TRUE(bundle);
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  // XmlWith always adds an identifier, so an empty dictionary shows that the bad integer cost the
  // whole list and not just its own key.
  if (!c.value) {
    EXPECT_EQ(CFDictionaryGetCount(info), 0);
    return;
  }
  CFTypeRef value = CFDictionaryGetValue(info, CFSTR("v"));
  ASSERT_NE(value, nullptr);
  SInt64 number = 0;
  // Asking for 64 signed bits avoids a detour through a double, which could not tell INT64_MAX
  // from its neighbours.
  ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number));
  EXPECT_EQ(number, *c.value);
}

INSTANTIATE_TEST_SUITE_P(Xml, IntegerTest, ::testing::ValuesIn(kIntegers),
                         [](const auto &info) { return std::string(info.param.name); });

// A value as text for the tables below: "s:" string, "n:" number, "d:" data
// (hex), "t:" date (seconds), "b:" boolean, "null", "set:" count, "none".
std::string Describe(CFTypeRef value) {
  // Tested first, because CFGetTypeID needs a real object.
  if (value == nullptr) return "none";
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFStringGetTypeID()) return "s:" + TextOf(value).value_or("?");
  if (type == CFNumberGetTypeID()) {
    // Read as a double so that integers and reals share one form. Integers past 2^53 may be
    // rounded here, so exact limits belong in IntegerTest.
    double number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberFloat64Type, &number);
    char text[64];
    // Seventeen significant digits tell any two doubles apart, while %g drops trailing zeros: 1.5
    // gives "n:1.5", -1000 gives "n:-1000" and minus infinity "n:-inf".
    std::snprintf(text, sizeof text, "n:%.17g", number);
    return text;
  }
  if (type == CFDataGetTypeID()) {
    std::string hex = "d:";
    const CFIndex length = CFDataGetLength(static_cast<CFDataRef>(value));
    for (CFIndex i = 0; i < length; ++i) {
      // Two hex digits and the closing zero.
      char byte[3];
      std::snprintf(byte, sizeof byte, "%02x", CFDataGetBytePtr(static_cast<CFDataRef>(value))[i]);
      hex += byte;
    }
    return hex;
  }
  if (type == CFDateGetTypeID()) {
    char text[64];
    std::snprintf(text, sizeof text, "t:%.17g", CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)));
    return text;
  }
  // Core Foundation has just one object for true and one for false, so comparing pointers is
  // enough.
  if (type == CFBooleanGetTypeID()) return value == kCFBooleanTrue ? "b:true" : "b:false";
  if (type == CFNullGetTypeID()) return "null";
  if (type == CFSetGetTypeID()) return "set:" + std::to_string(CFSetGetCount(static_cast<CFSetRef>(value)));
  // Arrays and dictionaries end here. ArrayAttribute expects this word: it shows that a container
  // arrived, not what it holds.
  return "other";
}

struct ElementCase {
  const char *name;
  const char *element;
  const char *value;  // Describe() of `v`; "broken": the list is (no keys at all)
};

// Markup inside a value: only CDATA, and only in strings and reals; a
// comment anywhere inside a value breaks the list (libplist joined the text
// around it). Reals and data as the framework reads them.
const ElementCase kElements[] = {
    {"CommentInInteger", "<integer>0<!---->10</integer>", "broken"},
    {"CommentBeforeHugeInteger", "<integer>1<!---->99999999999999999999</integer>", "broken"},
    {"CdataInInteger", "<integer>1<![CDATA[2]]></integer>", "broken"},
    {"CommentAndJunkInDate", "<date>2001-01-01T00:00:00Z<!-- c -->junk</date>", "broken"},
    {"CommentInString", "<string>a<!-- c -->b</string>", "broken"},
    {"CdataInString", "<string>a<![CDATA[<&>]]>b</string>", "s:a<&>b"},
    {"EntitiesInString", "<string>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F600;</string>",
     "s:<>&'\"AB\U0001F600"},
    {"UnknownEntity", "<string>&nbsp;</string>", "broken"},
    {"CdataInReal", "<real>1<![CDATA[.5]]></real>", "n:1.5"},
    {"CommentInReal", "<real>1<!-- c -->.5</real>", "broken"},
    {"RealWithLeadingBlank", "<real> 2.5</real>", "n:2.5"},
    {"RealWithTrailingBlank", "<real>2.5 </real>", "broken"},
    {"RealExponent", "<real>-1e3</real>", "n:-1000"},
    {"RealInfinity", "<real>-INF</real>", "n:-inf"},
    {"RealGarbage", "<real>garbage</real>", "broken"},
    {"RealHexadecimal", "<real>0x10</real>", "broken"},
    {"Data", "<data>AAEC\n Aw==</data>", "d:00010203"},
    {"DataSkipsOtherAscii", "<data>AA!EC.Aw==</data>", "d:00010203"},
    {"CommentInData", "<data>AAEC<!-- c -->Aw==</data>", "broken"},
    {"DataNotAscii",
     "<data>AA\xC3\xA9"
     "C</data>",
     "broken"},
    {"TrueWithContent", "<true>x</true>", "broken"},
    {"FalseClosed", "<false></false>", "b:false"},
    {"ArrayAttribute", "<array a=\"1\"><string>x</string></array>", "other"},
    {"UidIsLeftOut", "<dict><key>CF$UID</key><integer>3</integer></dict>", "none"},
    {"UnknownTag", "<thing/>", "broken"},
};

class XmlElementTest : public ::testing::TestWithParam<ElementCase> {};

TEST_P(XmlElementTest, ReadAsTheFrameworkReadsIt) {
  TempTree tree;
  tree.Write("B.bundle/Info.plist", XmlWith(GetParam().element));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  ASSERT_TRUE(bundle);
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  // The count is looked at first, because a lookup in a refused list also gives null and would
  // read as "none". A UID under v removes that key alone; the identifier remains, so the count is
  // 1 and the result "none".
  const std::string seen =
      CFDictionaryGetCount(info) == 0 ? "broken" : Describe(CFDictionaryGetValue(info, CFSTR("v")));
  EXPECT_EQ(seen, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Xml, XmlElementTest, ::testing::ValuesIn(kElements),
                         [](const auto &info) { return std::string(info.param.name); });

struct BinaryCase {
  const char *name;
  // Marker byte and payload together, placed in the list unchanged, so a case can hold bytes that
  // no sound writer makes.
  std::string object;  // the value of `v`, one object
  const char *value;
};

std::string Be(uint64_t value, unsigned bytes) {
  std::string out(bytes, '\0');
  // Stops at eight bytes, since shifting a 64-bit value by 64 or more is undefined. Wider results
  // keep zeros in front: Be(0, 32) is 32 zero bytes, and Be(2^32, 5) is 01 00 00 00 00.
  for (unsigned i = 0; i < bytes && i < 8; ++i) out[bytes - 1 - i] = char(value >> (8 * i));
  return out;
}

// { v = <object> } with the object's bytes as given.
std::string BinaryWith(const std::string &object) {
  // The 8 header bytes are followed at offset 8 by a dictionary of one pair, whose key is object 1
  // and whose value is object 2, and at offset 11 by the one-letter string "v". That makes 13
  // bytes, so the object under test starts at 13.
  std::string out = std::string("bplist00\xD1\x01\x02\x51v", 13);
  const uint64_t third = out.size();
  out += object;
  const uint64_t table = out.size();
  // One byte per offset is enough whatever the object's length, as the last offset is 13; only the
  // table's own position grows with the object, and that has 8 bytes in the trailer.
  out += Be(8, 1) + Be(11, 1) + Be(third, 1);
  // The 32-byte trailer: 6 bytes of zero, the width of an offset, the width of a reference, then
  // the number of objects, the top object and the table's position in 8 bytes each.
  out += std::string(6, '\0') + '\x01' + '\x01' + Be(3, 8) + Be(0, 8) + Be(table, 8);
  return out;
}

// Scalars of the binary form as the framework reads them.
std::vector<BinaryCase> BinaryCases() {
  // The low half of a number's marker gives its size as a power of two: 0x13 has 2^3 = 8 bytes,
  // 0x14 has 16. One byte FF is 255, while eight bytes are signed, giving -2. For strings and data
  // the low half is a count, so 0x52 takes two characters, and E9 is not ASCII. Objects with a
  // zero byte inside a literal need an explicit length, or the string would end at that zero.
  return {
      {"OneByteUnsigned", "\x10\xFF", "n:255"},
      {"EightBytesSigned", "\x13" + Be(uint64_t(-2), 8), "n:-2"},
      {"SixteenBytesLast64", "\x14" + Be(1, 8) + Be(7, 8), "n:7"},
      {"ThirtyTwoBytesRefused", "\x15" + Be(0, 32), "broken"},
      {"Float32", "\x22" + Be(0x3FC00000, 4), "n:1.5"},
      {"Float64", "\x23" + Be(0x3FF8000000000000, 8), "n:1.5"},
      {"RealOfSixteenBytes", "\x24" + Be(0, 16), "broken"},
      {"Null", std::string("\x00", 1), "null"},
      {"Fill", "\x0F", "broken"},
      {"True", "\x09", "b:true"},
      {"AsciiNotAscii", "\x52\x41\xE9", "broken"},
      {"Utf8MarkerUnknown", "\x72\x41\x42", "broken"},
      {"Data", std::string("\x42\x00\xFF", 3), "d:00ff"},
      {"Uid", "\x80\x05", "none"},
      {"UidPast32Bits", "\x84" + Be(uint64_t(1) << 32, 5), "broken"},
      {"OrderedSetUnknown", "\xB0", "broken"},
      {"EmptySet", "\xC0", "set:0"},
  };
}

class BinaryScalarTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryScalarTest, ReadAsTheFrameworkReadsIt) {
  TempTree tree;
  // No other pair stands beside v here, unlike in the XML tests, because BinaryWith makes a
  // dictionary of one entry.
  tree.Write("B.bundle/Info.plist", BinaryWith(GetParam().object));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  ASSERT_TRUE(bundle);
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  const std::string seen =
      CFDictionaryGetCount(info) == 0 ? "broken" : Describe(CFDictionaryGetValue(info, CFSTR("v")));
  EXPECT_EQ(seen, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Binary, BinaryScalarTest, ::testing::ValuesIn(BinaryCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// `text` (ASCII) as UTF-32 with a mark, in either order.
std::string Utf32Bytes(const std::string &text, bool bigEndian) {
  // The lengths are given because both marks contain zero bytes, at which a plain literal would
  // end.
  std::string bytes = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
  // Each char becomes one four-byte unit, so "a" is 00 00 00 61 or 61 00 00 00. A UTF-8 sequence
  // of several bytes would be split into several wrong characters, hence ASCII only.
  for (char c : text) bytes += bigEndian ? std::string("\0\0\0", 3) + c : c + std::string("\0\0\0", 3);
  return bytes;
}

struct TextFormCase {
  const char *name;
  std::string bytes;
  const char *identifier;  // null: the list is broken
};

std::vector<TextFormCase> TextForms() {
  const std::string xml = bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.Grüße"}});
  // The byte E9 is é in Latin-1 but does not form a character in UTF-8 when "<" follows, so the
  // right text can only come from obeying the declared encoding.
  const std::string declared =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict><key>"
      "CFBundleIdentifier</key><string>\xE9</string></dict></plist>";
  // The unknown encoding is put in place of everything before the first line break of the sound
  // file. C3 opens a two-byte sequence that 28 cannot finish. In XmlSurrogateReference the
  // identifier itself is sound: the bad value under another key is enough to lose the list. The
  // last two forms are refused for text after the closing brace and for a root that is an array.
  return {
      {"XmlUtf8", xml, "org.kqz.Grüße"},
      {"XmlAfterUtf8Mark", "\xEF\xBB\xBF" + xml, "org.kqz.Grüße"},
      {"XmlUtf16LittleEndian", bundle_test::Utf16Bytes(xml, false), "org.kqz.Grüße"},
      {"XmlUtf16BigEndian", bundle_test::Utf16Bytes(xml, true), "org.kqz.Grüße"},
      {"XmlUtf16WithoutMark", bundle_test::Utf16Bytes(xml, false, false), "org.kqz.Grüße"},
      {"XmlUtf32BigEndian", Utf32Bytes(bundle_test::InfoPlist({{"CFBundleIdentifier", "a"}}), true), "a"},
      {"XmlUtf32LittleEndian", Utf32Bytes(bundle_test::InfoPlist({{"CFBundleIdentifier", "a"}}), false), "a"},
      {"XmlDeclaredLatin1", declared, "é"},
      {"XmlUnknownDeclaredEncoding",
       "<?xml version=\"1.0\" encoding=\"x-klingon\"?>" + xml.substr(xml.find('\n')), nullptr},
      {"XmlNotUtf8", bundle_test::InfoPlist({{"CFBundleIdentifier", "\xC3\x28"}}), nullptr},
      // A character reference to a lone surrogate: libplist makes bytes that are not UTF-8.
      {"XmlSurrogateReference", bundle_test::InfoPlist({{"CFBundleIdentifier", "a"}, {"Bad", "&#xD800;"}}),
       nullptr},
      {"OpenStepBraced", "{ CFBundleIdentifier = org.kqz.step; CFBundleName = \"Step App\"; }",
       "org.kqz.step"},
      {"OpenStepPairs", "CFBundleIdentifier = \"org.kqz.pairs\";\n", "org.kqz.pairs"},
      {"OpenStepUtf16", bundle_test::Utf16Bytes("{ CFBundleIdentifier = 'Grüße'; }", true), "Grüße"},
      {"OpenStepTextAfterBraces", "{ CFBundleIdentifier = x; } y", nullptr},
      {"OpenStepArrayRoot", "( CFBundleIdentifier, x )", nullptr},
  };
}

class TextFormTest : public ::testing::TestWithParam<TextFormCase> {};

TEST_P(TextFormTest, InfoFileIsRead) {
  WithInfoValue(GetParam().bytes, kCFBundleIdentifierKey, [&](CFTypeRef value) {
    // Kept apart because comparing a string with a null char pointer is undefined.
    if (GetParam().identifier == nullptr) {
      EXPECT_EQ(value, nullptr);
    } else {
      EXPECT_EQ(TextOf(value), GetParam().identifier);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Encodings, TextFormTest, ::testing::ValuesIn(TextForms()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(OpenStepInfoTest, EveryValueKindArrives) {
  // The comment stands just before Empty, so finding that key also shows that the reader skipped
  // the comment and went on.
  const std::string text =
      "{ Name = \"A \\\"quoted\\\" name\"; List = (one, \"two\", (three)); Inner = { k = v; };\n"
      "  Blob = <00ff 10>; /* a comment */ Empty = (); }";
  TempTree tree;
  tree.Write("B.bundle/Info.plist", text);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  ASSERT_TRUE(bundle);
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  EXPECT_EQ(TextOf(CFDictionaryGetValue(info, CFSTR("Name"))), "A \"quoted\" name");
  CFTypeRef list = CFDictionaryGetValue(info, CFSTR("List"));
  ASSERT_NE(list, nullptr);
  // The type is settled before the cast, which checks nothing itself, and the count before the two
  // lookups by index.
  ASSERT_EQ(CFGetTypeID(list), CFArrayGetTypeID());
  ASSERT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(list)), 3);
  EXPECT_EQ(TextOf(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), 1)), "two");
  // Parentheses around a single word still make an array, not a plain string.
  EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), 2)), CFArrayGetTypeID());
  CFTypeRef inner = CFDictionaryGetValue(info, CFSTR("Inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(TextOf(CFDictionaryGetValue(static_cast<CFDictionaryRef>(inner), CFSTR("k"))), "v");
  CFTypeRef blob = CFDictionaryGetValue(info, CFSTR("Blob"));
  ASSERT_NE(blob, nullptr);
  ASSERT_EQ(CFGetTypeID(blob), CFDataGetTypeID());
  // The blank inside the angle brackets separates nothing: 00ff 10 is the three bytes 00, FF and
  // 10, so index 1 holds FF.
  ASSERT_EQ(CFDataGetLength(static_cast<CFDataRef>(blob)), 3);
  EXPECT_EQ(CFDataGetBytePtr(static_cast<CFDataRef>(blob))[1], 0xFF);
  CFTypeRef empty = CFDictionaryGetValue(info, CFSTR("Empty"));
  // An empty array is a value like any other and keeps its key, unlike a UID.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(empty)), 0);
}

}  // namespace

// A binary list may hold any double as a date, far past the 64-bit integer
// range too; such dates hash (from their bits) like any other.
TEST(DateValueTest, DatesPastTheIntegerRangeHash) {
  // 9.3e18 lies just past 2^63, about 9.22e18, so it is near the edge where a conversion to a
  // signed 64-bit integer stops being defined; the other two are far beyond it on both sides.
  for (double seconds : {1e300, -1e300, 9.3e18}) {
    WithInfoValue(BinaryDate(seconds), CFSTR("v"), [&](CFTypeRef value) {
      // Inside the lambda a failed assertion leaves only the lambda, so the remaining dates are
      // still tried.
      ASSERT_EQ(DateOf(value), seconds);
      // A second object made apart from the list, so that equality and hash must come from the
      // value and not from the pointer.
      Held<CFDateRef> same(CFDateCreate(nullptr, seconds));
      EXPECT_TRUE(CFEqual(value, same.get()));
      EXPECT_EQ(CFHash(value), CFHash(same.get()));
    });
  }
  // From the bits, so far dates do not all fall on one hash.
  Held<CFDateRef> high(CFDateCreate(nullptr, 1e300));
  Held<CFDateRef> low(CFDateCreate(nullptr, -1e300));
  // These two differ in nothing but the sign bit, so the sign has to count in the hash.
  EXPECT_NE(CFHash(high.get()), CFHash(low.get()));
  Held<CFDateRef> zero(CFDateCreate(nullptr, 0.0));
  Held<CFDateRef> negativeZero(CFDateCreate(nullptr, -0.0));
  // 0.0 and -0.0 are equal as numbers though their bits differ. Equal objects must have equal
  // hashes, or a dictionary could miss a key it holds, so a hash made from the bits has to treat
  // the two zeros as one.
  ASSERT_TRUE(CFEqual(zero.get(), negativeZero.get()));
  EXPECT_EQ(CFHash(zero.get()), CFHash(negativeZero.get()));
}

// The readers on bytes in memory, as the fuzzers call them.
TEST(ReaderSeamTest, ReadBytesInMemory) {
  const std::string info = "{ CFBundleIdentifier = x; }";
  Held<CFTypeRef> root(CFStandInCreatePropertyListFromBytes(reinterpret_cast<const UInt8 *>(info.data()),
                                                            CFIndex(info.size())));
  ASSERT_TRUE(root);
  ASSERT_EQ(CFGetTypeID(root.get()), CFDictionaryGetTypeID());
  EXPECT_EQ(TextOf(CFDictionaryGetValue(static_cast<CFDictionaryRef>(root.get()), kCFBundleIdentifierKey)),
            "x");
  // The same text without its closing brace. Both readers must give null for it, not a dictionary
  // of the pairs read so far.
  const std::string broken = "{ CFBundleIdentifier = x; ";
  EXPECT_EQ(CFStandInCreatePropertyListFromBytes(reinterpret_cast<const UInt8 *>(broken.data()),
                                                 CFIndex(broken.size())),
            nullptr);
  EXPECT_EQ(CFStandInCreateStringsTableFromBytes(reinterpret_cast<const UInt8 *>(broken.data()),
                                                 CFIndex(broken.size())),
            nullptr);
  // Pairs with no braces around them, the usual form of a strings file.
  const std::string table = "\"k\" = \"v\";";
  Held<CFDictionaryRef> pairs(CFStandInCreateStringsTableFromBytes(
      reinterpret_cast<const UInt8 *>(table.data()), CFIndex(table.size())));
  ASSERT_TRUE(pairs);
  EXPECT_EQ(TextOf(CFDictionaryGetValue(pairs.get(), CFSTR("k"))), "v");
  // A list whose root is not a dictionary is no table.
  const std::string array = "(a, b)";
  // Unlike the broken text above, this list is well formed, so the null is due to the kind of its
  // root alone.
  EXPECT_EQ(CFStandInCreateStringsTableFromBytes(reinterpret_cast<const UInt8 *>(array.data()),
                                                 CFIndex(array.size())),
            nullptr);
}
