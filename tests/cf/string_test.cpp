// Strings: decoding every supported encoding (byte-order marks, ill-formed
// input, null and empty input), encoding back, comparison and constants.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "cf_test_support.h"

using cftest::Held;
using cftest::Units;
using Bytes = std::vector<UInt8>;

namespace {

// UTF-16 units in this machine's byte order.
Bytes Machine16(std::initializer_list<uint16_t> units) {
  // Two bytes for each unit, copied as they lie in memory: 0x41 becomes 41 00 on a little-endian
  // machine and 00 41 on a big-endian one.
  Bytes bytes(units.size() * 2);
  std::memcpy(bytes.data(), units.begin(), bytes.size());
  return bytes;
}

// One input and its outcome. external is passed on as the flag that says the bytes came from
// outside and may carry a byte-order mark. An empty expected string and nullopt differ: the first
// demands a string of length 0, the second a null result.
struct DecodeCase {
  const char *name;
  CFStringEncoding encoding;
  Bytes bytes;
  bool external;
  std::optional<std::u16string> expected;  // nullopt: no string
};

// One character but two UTF-16 units, D83D DE00. It must stay above the tables that use it,
// because objects in one source file are initialized in order of definition.
const std::u16string kGrin = u"\U0001F600";

// The encodings treat marks differently. UTF-8 drops one leading mark with or without the flag,
// and a second one stays as text. UTF-16 looks for a mark only with the flag; without it the bytes
// are in machine order and FEFF is text. UTF-32 reads a mark either way and is big-endian without
// one. Ill-formed input gives no string at all, not a shortened one, except that UTF-16 keeps a
// lone surrogate.
std::vector<DecodeCase> DecodeCases() {
  // Worked rows: E2 82 AC carries the bits 2, 02 and 2C, which make 20AC, the euro sign. C0 80 and
  // E0 80 AF spell 0 and 2F in more bytes than needed and are refused. ED A0 80 would be the
  // surrogate D800, and F4 90 80 80 would be 110000, one past the last code point. In UTF-32, 00
  // F6 01 00 after a little-endian mark is 1F600.
  return {
      {"MacRomanAscii", kCFStringEncodingMacRoman, {'a', 'b'}, true, u"ab"},
      {"MacRoman8A", kCFStringEncodingMacRoman, {0x8A}, true, u"\u00E4"},
      {"MacRoman80", kCFStringEncodingMacRoman, {0x80, 0xA5}, true, u"\u00C4\u2022"},
      {"Latin1", kCFStringEncodingISOLatin1, {0xE4, 0x80, 0xFF}, true, u"\u00E4\u0080\u00FF"},
      {"WindowsLatin1", kCFStringEncodingWindowsLatin1, {0x80, 0xE4, 0x9F}, true, u"\u20AC\u00E4\u0178"},
      {"Ascii", kCFStringEncodingASCII, {'h', 'i', 0x7F}, true, u"hi\u007F"},
      {"AsciiHighByte", kCFStringEncodingASCII, {'h', 0x80}, true, std::nullopt},
      {"Utf8", kCFStringEncodingUTF8, {'h', 0xC3, 0xA4, 0xE2, 0x82, 0xAC}, true, u"h\u00E4\u20AC"},
      {"Utf8FourBytes", kCFStringEncodingUTF8, {0xF0, 0x9F, 0x98, 0x80}, true, kGrin},
      {"Utf8BomDroppedWhenExternal", kCFStringEncodingUTF8, {0xEF, 0xBB, 0xBF, 'a'}, true, u"a"},
      {"Utf8BomDroppedWithoutFlag", kCFStringEncodingUTF8, {0xEF, 0xBB, 0xBF, 'a'}, false, u"a"},
      {"Utf8OnlyFirstBomDropped",
       kCFStringEncodingUTF8,
       {0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF},
       false,
       u"\uFEFF"},
      {"Utf8Truncated", kCFStringEncodingUTF8, {'a', 0xC3}, true, std::nullopt},
      {"Utf8LoneContinuation", kCFStringEncodingUTF8, {0x80}, true, std::nullopt},
      {"Utf8Overlong", kCFStringEncodingUTF8, {0xC0, 0x80}, true, std::nullopt},
      {"Utf8OverlongThree", kCFStringEncodingUTF8, {0xE0, 0x80, 0xAF}, true, std::nullopt},
      {"Utf8Surrogate", kCFStringEncodingUTF8, {0xED, 0xA0, 0x80}, true, std::nullopt},
      {"Utf8AboveUnicode", kCFStringEncodingUTF8, {0xF4, 0x90, 0x80, 0x80}, true, std::nullopt},
      {"Utf8BadFollower", kCFStringEncodingUTF8, {0xE2, 0x28, 0xA1}, true, std::nullopt},
      {"Utf16BigEndianBom", kCFStringEncodingUTF16, {0xFE, 0xFF, 0x00, 0x41, 0x00, 0xE4}, true, u"A\u00E4"},
      {"Utf16LittleEndianBom",
       kCFStringEncodingUTF16,
       {0xFF, 0xFE, 0x41, 0x00, 0xE4, 0x00},
       true,
       u"A\u00E4"},
      {"Utf16MachineOrderWithoutFlag", kCFStringEncodingUTF16, Machine16({0x41, 0x20AC}), false, u"A\u20AC"},
      {"Utf16ExternalWithoutMarkIsBigEndian",
       kCFStringEncodingUTF16,
       {0x00, 0x41, 0x20, 0xAC},
       true,
       u"A\u20AC"},
      {"Utf16BomIsTextWithoutFlag", kCFStringEncodingUTF16, Machine16({0xFEFF, 0x41}), false, u"\uFEFFA"},
      {"Utf16OddCount", kCFStringEncodingUTF16, {0x41, 0x00, 0x42}, true, std::nullopt},
      {"Utf16OnlyBom", kCFStringEncodingUTF16, {0xFE, 0xFF}, true, u""},
      {"Utf16LoneSurrogateKept", kCFStringEncodingUTF16, Machine16({0xD800}), false, u"\xD800"},
      {"Utf16BE", kCFStringEncodingUTF16BE, {0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00}, true, u"A" + kGrin},
      {"Utf16LE", kCFStringEncodingUTF16LE, {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}, true, u"A" + kGrin},
      {"Utf16BEOddCount", kCFStringEncodingUTF16BE, {0x00}, true, std::nullopt},
      {"Utf32BigEndianBom", kCFStringEncodingUTF32, {0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41}, true, u"A"},
      {"Utf32LittleEndianBom", kCFStringEncodingUTF32, {0xFF, 0xFE, 0, 0, 0x00, 0xF6, 0x01, 0}, true, kGrin},
      {"Utf32WithoutMarkIsBigEndian",
       kCFStringEncodingUTF32,
       {0, 0, 0, 0x41, 0, 0x01, 0xF6, 0},
       false,
       u"A" + kGrin},
      {"Utf32MarkReadWithoutFlag", kCFStringEncodingUTF32, {0xFF, 0xFE, 0, 0, 0x41, 0, 0, 0}, false, u"A"},
      {"Utf32PartialUnit", kCFStringEncodingUTF32, {0x41, 0, 0, 0, 0x42}, true, std::nullopt},
      {"Utf32AboveUnicode", kCFStringEncodingUTF32, Bytes{0, 0x11, 0, 0}, true, std::nullopt},
      {"Utf32Surrogate", kCFStringEncodingUTF32, Bytes{0, 0, 0xD8, 0}, true, std::nullopt},
      {"Utf32BE", kCFStringEncodingUTF32BE, {0, 0x01, 0xF6, 0x00}, true, kGrin},
      {"Utf32LE", kCFStringEncodingUTF32LE, {0x41, 0, 0, 0}, true, u"A"},
      {"UnknownEncoding", 0x1234, {'a'}, true, std::nullopt},
      {"HostUnknownEncodingValue", 0xFFFF, {'a'}, true, std::nullopt},
      {"EmptyUtf8", kCFStringEncodingUTF8, {}, true, u""},
  };
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, CreateWithBytes) {
  const DecodeCase &c = GetParam();
  // For the empty row data() may be null, so this also relies on a null pointer with count 0 being
  // accepted.
  Held<CFStringRef> string(
      CFStringCreateWithBytes(nullptr, c.bytes.data(), CFIndex(c.bytes.size()), c.encoding, c.external));
  // Rows without an expected string end here, since the checks below need an object to look at.
  if (!c.expected) {
    EXPECT_EQ(string.get(), nullptr);
    return;
  }
  ASSERT_NE(string.get(), nullptr);
  EXPECT_EQ(CFGetTypeID(string.get()), CFStringGetTypeID());
  // Compares UTF-16 units rather than converted text, so lone surrogates and kept marks are
  // compared exactly.
  EXPECT_EQ(Units(string.get()), *c.expected);
}

// The row names become test names, so each must be unique and made of letters, digits or
// underscores; GoogleTest rejects others.
INSTANTIATE_TEST_SUITE_P(Encodings, DecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StringCreate, NullAndNegativeInputNeverCrash) {
  // Null bytes are fine as long as the count is 0: the result is an empty string, not null. Null
  // with a positive count, or a negative count with a good pointer, gives null.
  Held<CFStringRef> empty(CFStringCreateWithBytes(nullptr, nullptr, 0, kCFStringEncodingUTF8, true));
  ASSERT_NE(empty.get(), nullptr);
  EXPECT_EQ(CFStringGetLength(empty.get()), 0);
  // A real byte to point at, so that the count of -1 is the only thing wrong in that call.
  const UInt8 byte = 'a';
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, nullptr, 3, kCFStringEncodingUTF8, true), nullptr);
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, &byte, -1, kCFStringEncodingUTF8, true), nullptr);
  EXPECT_EQ(CFStringCreateWithCharacters(nullptr, nullptr, 2), nullptr);
  EXPECT_EQ(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar *>(u"a"), -1), nullptr);
  Held<CFStringRef> noUnits(CFStringCreateWithCharacters(nullptr, nullptr, 0));
  ASSERT_NE(noUnits.get(), nullptr);
  EXPECT_EQ(CFStringGetLength(noUnits.get()), 0);
  EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(CFStringGetLength(nullptr), 0);
  // A null string behaves like an empty one here: its length is 0 and so is the unit at index 0.
  EXPECT_EQ(CFStringGetCharacterAtIndex(nullptr, 0), 0);
  char buffer[4];
  EXPECT_FALSE(CFStringGetCString(nullptr, buffer, sizeof buffer, kCFStringEncodingUTF8));
}

TEST(StringCreate, WithCharactersCopiesUnits) {
  UniChar units[] = {0x48, 0xD83D, 0xDE00};
  Held<CFStringRef> string(CFStringCreateWithCharacters(nullptr, units, 3));
  // Changing the caller's array after creation must not show in the string, which still has to
  // start with H.
  units[0] = 0x49;
  EXPECT_EQ(Units(string.get()), u"H" + kGrin);
  // Indexes count units, not characters: index 1 is the first half of the pair D83D DE00. Index 3
  // equals the length and yields 0.
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 1), 0xD83D);
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 3), 0);
}

// Text that each encoding can hold survives encoding and decoding.
struct RoundTripCase {
  const char *name;
  CFStringEncoding encoding;
  std::u16string text;
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Encodes the text twice, once into the buffer and once only to measure it, then decodes the
// measured bytes and compares the result with the original.
TEST_P(RoundTripTest, GetCStringThenCreateWithBytes) {
  const RoundTripCase &c = GetParam();
  Held<CFStringRef> original(CFStringCreateWithCharacters(
      nullptr, reinterpret_cast<const UniChar *>(c.text.data()), CFIndex(c.text.size())));
  // The maximum size leaves out the terminator, so one byte is added. The UTF-8 row has 4 units,
  // giving 4 * 3 + 1 = 13 bytes.
  const CFIndex size = CFStringGetMaximumSizeForEncoding(CFIndex(c.text.size()), c.encoding) + 1;
  // The filler is not zero, so the zero found after the text below must have been written by
  // CFStringGetCString.
  std::vector<char> buffer(size_t(size), '\x7f');
  ASSERT_TRUE(CFStringGetCString(original.get(), buffer.data(), size, c.encoding));
  CFIndex used = 0;
  // With a null buffer nothing is written. The call still returns the number of units converted
  // and puts the bytes needed into used.
  const CFIndex converted = CFStringGetBytes(original.get(), CFRangeMake(0, CFIndex(c.text.size())),
                                             c.encoding, 0, false, nullptr, 0, &used);
  EXPECT_EQ(converted, CFIndex(c.text.size()));
  // Must stop the test on failure, because used is the index into the buffer on the next line.
  ASSERT_LT(used, size);
  EXPECT_EQ(buffer[size_t(used)], '\0');
  // Neither direction sets the external flag, so no mark is written or looked for, and plain
  // UTF-16 is in machine order both ways.
  Held<CFStringRef> back(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(buffer.data()),
                                                 used, c.encoding, false));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_TRUE(CFEqual(original.get(), back.get()));
  // Equal objects must have equal hashes, or a dictionary would not find a key made by another
  // route.
  EXPECT_EQ(CFHash(original.get()), CFHash(back.get()));
}

// Plain UTF-32 is not here: it is written in machine order but, without a
// mark, read big-endian (as the framework does).
INSTANTIATE_TEST_SUITE_P(
    Encodings, RoundTripTest,
    ::testing::Values(RoundTripCase{"MacRoman", kCFStringEncodingMacRoman, u"K\u00E4se \u2022 \u00C4\u00DF"},
                      RoundTripCase{"Latin1", kCFStringEncodingISOLatin1, u"K\u00E4se \u00FF\u0080"},
                      RoundTripCase{"WindowsLatin1", kCFStringEncodingWindowsLatin1, u"\u20AC \u00E4 \u0178"},
                      RoundTripCase{"Ascii", kCFStringEncodingASCII, u"plain text ~"},
                      RoundTripCase{"Utf8", kCFStringEncodingUTF8, u"\u00E4\u20AC" + kGrin},
                      RoundTripCase{"Utf16", kCFStringEncodingUTF16, u"\u00E4\u20AC" + kGrin},
                      RoundTripCase{"Utf16BE", kCFStringEncodingUTF16BE, u"\u00E4" + kGrin},
                      RoundTripCase{"Utf16LE", kCFStringEncodingUTF16LE, u"\u00E4" + kGrin},
                      RoundTripCase{"Utf32BE", kCFStringEncodingUTF32BE, u"\u00E4" + kGrin},
                      RoundTripCase{"Utf32LE", kCFStringEncodingUTF32LE, u"\u00E4" + kGrin}),
    [](const auto &info) { return std::string(info.param.name); });

struct CStringFailureCase {
  const char *name;
  CFStringEncoding encoding;
  std::u16string text;
  // The size told to the function; the buffer in the test is really one byte longer.
  CFIndex bufferSize;
};

class CStringFailureTest : public ::testing::TestWithParam<CStringFailureCase> {};

TEST_P(CStringFailureTest, ReturnsFalse) {
  const CStringFailureCase &c = GetParam();
  Held<CFStringRef> string(CFStringCreateWithCharacters(
      nullptr, reinterpret_cast<const UniChar *>(c.text.data()), CFIndex(c.text.size())));
  // The extra last byte is a guard. It lies outside the size passed on, so it must still be 'x'
  // afterwards.
  std::vector<char> buffer(size_t(c.bufferSize) + 1, 'x');
  EXPECT_FALSE(CFStringGetCString(string.get(), buffer.data(), c.bufferSize, c.encoding));
  EXPECT_EQ(buffer[size_t(c.bufferSize)], 'x') << "wrote past the buffer";
}

// The first two rows fail for lack of room: "abc" needs 3 bytes plus a terminator, and 'a' with
// the euro sign needs 1 + 3 plus a terminator, but both get 3. The other rows have 16 bytes, so
// only the encoding can be the cause. The last one shows that an unknown encoding fails even for
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Encodings, CStringFailureTest,
    ::testing::Values(CStringFailureCase{"NoRoomForTerminator", kCFStringEncodingUTF8, u"abc", 3},
                      CStringFailureCase{"MultiByteDoesNotFit", kCFStringEncodingUTF8, u"a\u20AC", 3},
                      CStringFailureCase{"AsciiCannotHoldUmlaut", kCFStringEncodingASCII, u"K\u00E4se", 16},
                      CStringFailureCase{"Latin1CannotHoldEuro", kCFStringEncodingISOLatin1, u"\u20AC", 16},
                      CStringFailureCase{"MacRomanCannotHoldEmoji", kCFStringEncodingMacRoman, kGrin, 16},
                      CStringFailureCase{"Utf8CannotHoldLoneSurrogate", kCFStringEncodingUTF8, u"\xD800", 16},
                      CStringFailureCase{"UnknownEncoding", 0x1234, u"", 16}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StringGetBytes, ExternalUtf16StartsWithMarkAndLossByteReplaces) {
  // The literal is split because a hex escape takes in every hex digit after it: written together,
  // \xAC and b would be read as one escape.
  Held<CFStringRef> string(
      cftest::NewString("a\xE2\x82\xAC"
                        "b"));
  UInt8 buffer[16];
  CFIndex used = 0;
  EXPECT_EQ(CFStringGetBytes(string.get(), CFRangeMake(0, 3), kCFStringEncodingUTF16, 0, true, buffer,
                             sizeof buffer, &used),
            3);
  // 2 bytes for the mark plus 3 units of 2 bytes each. The return value is still 3, as the mark is
  // not one of the string's units.
  ASSERT_EQ(used, 8);
  uint16_t mark;
  // Copied into a 16-bit variable to read it in machine order; FEFF rather than FFFE shows that
  // the mark was written in that order too.
  std::memcpy(&mark, buffer, 2);
  EXPECT_EQ(mark, 0xFEFF);
  // Reading with the flag uses the mark to find the byte order and then drops it, so the text
  // matches the original.
  Held<CFStringRef> back(CFStringCreateWithBytes(nullptr, buffer, used, kCFStringEncodingUTF16, true));
  EXPECT_TRUE(CFEqual(back.get(), string.get()));

  EXPECT_EQ(CFStringGetBytes(string.get(), CFRangeMake(0, 3), kCFStringEncodingASCII, '?', false, buffer,
                             sizeof buffer, &used),
            3);
  // The loss byte stands in for the euro sign, which counts as converted: 3 units in, 3 bytes out.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), size_t(used)), "a?b");
  // Without a loss byte the conversion stops at the euro sign.
  EXPECT_EQ(CFStringGetBytes(string.get(), CFRangeMake(0, 3), kCFStringEncodingASCII, 0, false, buffer,
                             sizeof buffer, &used),
            1);
  EXPECT_EQ(used, 1);
  // A full buffer stops it too, between characters.
  EXPECT_EQ(
      CFStringGetBytes(string.get(), CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, buffer, 3, &used),
      1);
  // 'a' takes one of the 3 bytes and the euro sign needs 3 more, so nothing of it is written.
  EXPECT_EQ(used, 1);
  // The range starts inside the string but runs to 7, past its length of 3. The whole request is
  // refused; the one valid unit is not converted.
  EXPECT_EQ(
      CFStringGetBytes(string.get(), CFRangeMake(2, 5), kCFStringEncodingUTF8, 0, false, buffer, 16, &used),
      0);
}

// Expected sizes for 10 units. UTF-8 allows 3 bytes a unit, which also covers a pair, since its
// two units take only 4 bytes together. UTF-32 allows 4 bytes a unit, and an unknown encoding
// gives kCFNotFound instead of a size.
TEST(StringMaximumSize, PerEncoding) {
  const struct {
    CFStringEncoding encoding;
    CFIndex expected;
  } cases[] = {{kCFStringEncodingMacRoman, 10},
               {kCFStringEncodingASCII, 10},
               {kCFStringEncodingUTF8, 30},
               {kCFStringEncodingUTF16, 20},
               {kCFStringEncodingUTF16LE, 20},
               {kCFStringEncodingUTF32, 40},
               {0x1234, kCFNotFound}};
  for (const auto &c : cases) {
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, c.encoding), c.expected) << std::hex << c.encoding;
  }
  // A negative length gives the same answer as an unknown encoding.
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(-1, kCFStringEncodingUTF8), kCFNotFound);
}

struct CompareCase {
  const char *a;
  const char *b;
  // Options are bits and can be joined, as the last row of the table does.
  CFStringCompareFlags flags;
  CFComparisonResult expected;
};

// Without flags units are compared by value: 'A' is 0x41 and sorts before 'a', 0x61, and "file9"
// comes after "file10" because '9' is above '1'. With the numeric flag runs of digits compare as
// numbers, so 9 is below 10, and the leading zero in 010 changes nothing. Ignoring case must also
// work beyond ASCII, as the umlaut row shows.
TEST(StringCompare, Table) {
  const CompareCase cases[] = {
      {"abc", "abc", 0, kCFCompareEqualTo},
      {"abc", "abd", 0, kCFCompareLessThan},
      {"abc", "ab", 0, kCFCompareGreaterThan},
      {"ABC", "abc", 0, kCFCompareLessThan},
      {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"K\xC3\x84SE", "k\xC3\xA4se", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"Info.plist", "info.PLIST", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"a", "B", kCFCompareCaseInsensitive, kCFCompareLessThan},
      {"file9", "file10", 0, kCFCompareGreaterThan},
      {"file9", "file10", kCFCompareNumerically, kCFCompareLessThan},
      {"File9", "file010", kCFCompareNumerically | kCFCompareCaseInsensitive, kCFCompareLessThan},
  };
  for (const CompareCase &c : cases) {
    Held<CFStringRef> a(cftest::NewString(c.a));
    Held<CFStringRef> b(cftest::NewString(c.b));
    EXPECT_EQ(CFStringCompare(a.get(), b.get(), c.flags), c.expected) << c.a << " vs " << c.b;
    // Swapping the strings must turn the result round. Negating works because less, equal and
    // greater are -1, 0 and 1.
    EXPECT_EQ(CFStringCompare(b.get(), a.get(), c.flags), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(StringCompare, PrefixSuffixAndEquality) {
  Held<CFStringRef> string(cftest::NewString("Contents/Info.plist"));
  EXPECT_TRUE(CFStringHasPrefix(string.get(), CFSTR("Contents/")));
  EXPECT_FALSE(CFStringHasPrefix(string.get(), CFSTR("Info")));
  EXPECT_TRUE(CFStringHasSuffix(string.get(), CFSTR(".plist")));
  // The suffix is longer than the string, which must be a plain no and not a read before its
  // start.
  EXPECT_FALSE(CFStringHasSuffix(CFSTR("t"), CFSTR("plist")));
  EXPECT_TRUE(CFEqual(string.get(), CFSTR("Contents/Info.plist")));
  // A string made at run time and a constant with the same text must hash alike, so that either
  // can look up a key stored as the other.
  EXPECT_EQ(CFHash(string.get()), CFHash(CFSTR("Contents/Info.plist")));
  EXPECT_FALSE(CFEqual(string.get(), CFSTR("contents/info.plist")));
  EXPECT_FALSE(CFEqual(string.get(), nullptr));
}

TEST(StringConstants, InternedAndNeverFreed) {
  // Constants are left out of the live count, so making one must not move this number.
  const long live = CFStandInLiveObjectCount();
  CFStringRef first = CFSTR("KQZ interned constant");
  CFStringRef second = CFSTR("KQZ interned constant");
  EXPECT_EQ(first, second);
  EXPECT_EQ(CFStandInLiveObjectCount(), live) << "constants are not live objects";
  // The count is compared with itself later, so the test does not depend on what number a constant
  // reports.
  const CFIndex count = CFGetRetainCount(first);
  // Two releases against one retain would leave an ordinary string one reference short. On a
  // constant they must have no effect, and its text must still be readable below.
  CFRelease(first);
  CFRelease(first);
  CFRetain(first);
  EXPECT_EQ(CFGetRetainCount(first), count);
  EXPECT_EQ(cftest::Utf8(first), "KQZ interned constant");
  // Needs a direct pointer to the text; a null return would fail the comparison.
  EXPECT_STREQ(CFStringGetCStringPtr(first, kCFStringEncodingUTF8), "KQZ interned constant");
}

// Checks each key for its text, its type and its identity.
TEST(StringConstants, BundleKeys) {
  const struct {
    CFStringRef key;
    const char *text;
  } keys[] = {{kCFBundleInfoDictionaryVersionKey, "CFBundleInfoDictionaryVersion"},
              {kCFBundleExecutableKey, "CFBundleExecutable"},
              {kCFBundleIdentifierKey, "CFBundleIdentifier"},
              {kCFBundleVersionKey, "CFBundleVersion"},
              {kCFBundleDevelopmentRegionKey, "CFBundleDevelopmentRegion"},
              {kCFBundleNameKey, "CFBundleName"},
              {kCFBundleLocalizationsKey, "CFBundleLocalizations"}};
  for (const auto &k : keys) {
    // A null key ends the test here, before the calls below use it.
    ASSERT_NE(k.key, nullptr) << k.text;
    EXPECT_EQ(cftest::Utf8(k.key), k.text);
    EXPECT_EQ(CFGetTypeID(k.key), CFStringGetTypeID());
    // The exported key and a constant made from the same text must be one object, so the two can
    // be compared by pointer.
    EXPECT_EQ(k.key, __CFStringMakeConstantString(k.text)) << "the same interned object";
  }
}

TEST(StringCreate, CopyOfImmutableIsSameObjectRetained) {
  Held<CFStringRef> string(cftest::NewString("x"));
  // An immutable string cannot change, so a copy can share it and just add a reference. The caller
  // still owns the copy: each of the two Held objects accounts for one of the 2 references.
  Held<CFStringRef> copy(CFStringCreateCopy(nullptr, string.get()));
  EXPECT_EQ(copy.get(), string.get());
  EXPECT_EQ(CFGetRetainCount(string.get()), 2);
}

}  // namespace
