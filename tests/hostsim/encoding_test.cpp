// String services: building, encodings, real conversion between the host
// encodings, and the host's CFString conversion.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "hostsim/host.h"

namespace {

namespace enc = hostsim::encoding;

// Exercises the string services through function pointers obtained from the host's resolver, by
// name. Each test creates a Host, makes it current with a CurrentHost, and then resolves the
// services, in that order, so that the look-ups go to the host under test. Strings are built from
// raw bytes plus an encoding, converted or turned into a CFString, and compared as bytes or as
// UTF-16 units. Handles from the build and convert services are given back through unlock, and the
// host's counts, faults and call log show what the services did.
struct Services {
  REALBuildStringWithEncodingProc build;
  REALBuildStringProc buildPlain;
  REALConvertStringProc convert;
  REALStringLockProc unlock;
  REALGetStringEncodingProc encodingOf;
  REALGetStringCFStringProc cfString;
};

// The initializers fill Services by position, so their order must follow the order of its fields.
// The casts accept a mismatched name and type without complaint from the compiler, so both have to
// be kept in step by hand.
Services Resolve() {
  REALResolver r = hostsim::Host::resolver();
  return {reinterpret_cast<REALBuildStringWithEncodingProc>(r("REALBuildStringWithEncoding")),
          reinterpret_cast<REALBuildStringProc>(r("REALBuildString")),
          reinterpret_cast<REALConvertStringProc>(r("REALConvertString")),
          reinterpret_cast<REALStringLockProc>(r("REALUnlockString")),
          reinterpret_cast<REALGetStringEncodingProc>(r("REALGetStringEncoding")),
          reinterpret_cast<REALGetStringCFStringProc>(r("REALGetStringCFString"))};
}

struct ConversionCase {
  const char *label;
  // A std::string rather than a C string, because UTF-16 and UTF-32 text contains zero bytes.
  std::string bytes;
  uint32_t from;
  uint32_t to;
  std::string expected;
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ConvertsTheText) {
  hostsim::Host host;
  hostsim::CurrentHost current(host);
  Services s = Resolve();
  const ConversionCase &c = GetParam();
  // Passes the byte count explicitly, so zero bytes do not end the text.
  REALstring source = s.build(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.from);
  REALstring converted = s.convert(source, c.to);
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(host.stringBytes(converted), c.expected);
  EXPECT_EQ(s.encodingOf(converted), c.to);
  // The source and the converted string are unlocked separately, and the live count must then be
  // zero. This also holds for the rows where the bytes stay as they were.
  s.unlock(source);
  s.unlock(converted);
  EXPECT_EQ(host.liveStringCount(), 0u);
}

const std::string kUTF16Ae("\xE4\x00", 2);  // "ä", machine order (little-endian)
// U+1F600 as the little-endian number 0x0001F600. The explicit length keeps the zero bytes at both
// ends.
const std::string kUTF32Smile("\x00\xF6\x01\x00", 4);
// The same character as a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D
// give D83D and lower ten bits 0x200 give DE00, each stored low byte first.
const std::string kUTF16Smile("\x3D\xD8\x00\xDE", 4);

// In the unmappable row "ä" takes two bytes in UTF-8 but becomes a single "?", so the replacement
// goes by character, not by byte. With kUnknown on either side the bytes pass through untouched,
// yet the result still carries the target encoding.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Conversion,
    ::testing::Values(
        ConversionCase{"MacRomanToUTF8", "\x8A", enc::kMacRoman, enc::kUTF8, "\xC3\xA4"},
        ConversionCase{"UTF8ToMacRoman", "\xC3\xA4", enc::kUTF8, enc::kMacRoman, "\x8A"},
        ConversionCase{"Latin1ToUTF8", "\xE4", enc::kISOLatin1, enc::kUTF8, "\xC3\xA4"},
        ConversionCase{"WindowsLatin1EuroToUTF8", "\x80", enc::kWindowsLatin1, enc::kUTF8, "\xE2\x82\xAC"},
        ConversionCase{"ASCIIToUTF8", "abc", enc::kASCII, enc::kUTF8, "abc"},
        ConversionCase{"UTF8ToASCIIUnmappable", "a\xC3\xA4", enc::kUTF8, enc::kASCII, "a?"},
        ConversionCase{"UTF16ToUTF8", kUTF16Ae, enc::kUTF16, enc::kUTF8, "\xC3\xA4"},
        ConversionCase{"UTF8ToUTF16", "\xC3\xA4", enc::kUTF8, enc::kUTF16, kUTF16Ae},
        ConversionCase{"UTF32ToUTF8", kUTF32Smile, enc::kUTF32, enc::kUTF8, "\xF0\x9F\x98\x80"},
        ConversionCase{"UTF32ToUTF16", kUTF32Smile, enc::kUTF32, enc::kUTF16, kUTF16Smile},
        ConversionCase{"UnknownKeepsBytes", "\x8A\xFF", enc::kUnknown, enc::kUTF8, "\x8A\xFF"},
        ConversionCase{"ToUnknownKeepsBytes", "\xC3\xA4", enc::kUTF8, enc::kUnknown, "\xC3\xA4"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(Strings, BuildStringWithoutEncodingGetsTheDocumentedDefault) {
  hostsim::Host host;
  hostsim::CurrentHost current(host);
  Services s = Resolve();
  REALstring plain = s.buildPlain("ab", 2);
  EXPECT_EQ(s.encodingOf(plain), enc::kBuildStringDefault);
  EXPECT_EQ(host.stringLocks(plain), 1);
  s.unlock(plain);
  // A null pointer with a positive count and a negative length are both answered with null, and
  // each records one fault, which makes the two counted below.
  EXPECT_EQ(s.buildPlain(nullptr, 3), nullptr);
  EXPECT_EQ(s.build("x", -1, enc::kUTF8), nullptr);
  EXPECT_EQ(host.faults().size(), 2u);
}

struct CFStringCase {
  const char *label;
  std::string bytes;
  uint32_t encoding;
  // Counted in UTF-16 units, as CFStringGetLength does, so a character beyond U+FFFF counts twice.
  CFIndex length;
  UniChar first;
};

class HostCFString : public ::testing::TestWithParam<CFStringCase> {};

TEST_P(HostCFString, ConvertsByTheStringsEncoding) {
  hostsim::Host host;
  hostsim::CurrentHost current(host);
  Services s = Resolve();
  const CFStringCase &c = GetParam();
  REALstring str = s.build(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.encoding);
  auto cf = static_cast<CFStringRef>(s.cfString(str, 0));
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(CFStringGetLength(cf), c.length);
  EXPECT_EQ(CFStringGetCharacterAtIndex(cf, 0), c.first);
  // The caller owns the reference the service returned and has to release it, separately from
  // unlocking the string.
  CFRelease(cf);
  s.unlock(str);
  std::vector<hostsim::ServiceCall> calls = host.callsOf("REALGetStringCFString");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].flag);
}

// The UTF16 row has five bytes: two whole units and a stray "q", which is dropped, giving length
// 2. The Unknown row's byte 0x8A comes out as U+00E4, its meaning in Mac Roman. The UTF32 row has
// two characters but length 3, one unit for "ä" and two for the surrogate pair.
INSTANTIATE_TEST_SUITE_P(Encodings, HostCFString,
                         ::testing::Values(CFStringCase{"UTF8", "\xC3\xA4z", enc::kUTF8, 2, 0xE4},
                                           CFStringCase{"UTF16", std::string("\xE4\x00z\x00q", 5),
                                                        enc::kUTF16, 2, 0xE4},
                                           CFStringCase{"Unknown", "\x8A", enc::kUnknown, 1, 0xE4},
                                           // Machine order, as the host keeps it: "ä" then U+1F600.
                                           CFStringCase{"UTF32", std::string("\xE4\0\0\0", 4) + kUTF32Smile,
                                                        enc::kUTF32, 3, 0xE4}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(Strings, AFailingBuildServiceDoesNotReadTheBytes) {
  hostsim::Host host(hostsim::HostConfig{}.answersNull("REALBuildStringWithEncoding"));
  hostsim::CurrentHost current(host);
  Services s = Resolve();
  // The length claimed in the call goes far beyond these four bytes. The null answer therefore has
  // to come before any copying, and the log keeps the claimed number but no text.
  const char four[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(s.build(four, 0x7FFFFFFF, enc::kUTF8), nullptr);
  std::vector<hostsim::ServiceCall> calls = host.callsOf("REALBuildStringWithEncoding");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].number, 0x7FFFFFFF);
  EXPECT_TRUE(calls[0].text.empty());
}

TEST(Strings, CFStringServiceCanAnswerNull) {
  hostsim::Host host(hostsim::HostConfig{}.answersNull("REALGetStringCFString"));
  hostsim::CurrentHost current(host);
  Services s = Resolve();
  hostsim::String str = host.newString("abc");
  EXPECT_EQ(s.cfString(str.get(), 0), nullptr);
}

}  // namespace
