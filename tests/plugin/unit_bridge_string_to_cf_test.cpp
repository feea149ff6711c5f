// Host strings into CoreFoundation strings: the host's conversion first, the
// byte path after it, the unknown-encoding and UTF-16 paths, lock balance.
#include <CFStandIn/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bridge/string_to_cf.h"
#include "support/frame_unit_host.h"

namespace {

using hostsim::HostConfig;
namespace enc = hostsim::encoding;

// A CFString (+1) released at scope end, read back as UTF-16 units.
struct OwnedCF {
  CFStringRef s;
  ~OwnedCF() {
    if (s != nullptr) CFRelease(s);
  }
  std::u16string units() const {
    std::u16string out;
    for (CFIndex i = 0; i < CFStringGetLength(s); ++i) out.push_back(CFStringGetCharacterAtIndex(s, i));
    return out;
  }
};

TEST(RBString2CFString, ANilStringYieldsNullWithoutAHostCall) {
  FrameUnitHost unit(2015.0);
  EXPECT_EQ(RBString2CFString(nullptr), nullptr);
  EXPECT_TRUE(unit.host().calls().empty());
}

struct PathCase {
  const char *name;
  double version;
  bool hostConverts;
  std::string bytes;
  uint32_t encoding;
  int64_t conversionCalls;
  bool bytePath;
  std::u16string text;
};

// Text as the host stores UTF-32: 32-bit units in machine order, no mark.
std::string MachineOrderUTF32(const std::u32string &text) {
  return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(char32_t));
}

class ConversionPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(ConversionPaths, AskTheHostThenReadTheBytes) {
  const PathCase &c = GetParam();
  HostConfig config;
  if (!c.hostConverts) config.answersNull("REALGetStringCFString");
  FrameUnitHost unit(c.version, config);
  hostsim::String s = unit.host().newString(c.bytes, c.encoding);
  int64_t locks = unit.host().stringLocks(s.get());
  unit.host().clearLogs();

  OwnedCF cf{RBString2CFString(s.get())};

  ASSERT_NE(cf.s, nullptr);
  EXPECT_EQ(cf.units(), c.text);
  EXPECT_EQ(unit.host().callCount("REALGetStringCFString"), c.conversionCalls);
  EXPECT_EQ(unit.host().callCount("StringGetCString") > 0, c.bytePath);
  EXPECT_EQ(unit.host().callCount("REALLockString"), c.bytePath ? 1 : 0);
  EXPECT_EQ(unit.host().stringLocks(s.get()), locks);
  for (const hostsim::ServiceCall &call : unit.host().callsOf("REALGetStringCFString"))
    EXPECT_FALSE(call.flag);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ConversionPaths,
    ::testing::Values(
        PathCase{"HostConverts", 2015.0, true, "abc", enc::kUTF8, 1, false, u"abc"},
        PathCase{"HostConvertsOnOldHost", 2011.0, true, "abc", enc::kUTF8, 1, false, u"abc"},
        PathCase{"AskedTwiceFrom2012", 2012.0, false, "abc", enc::kUTF8, 2, true, u"abc"},
        PathCase{"AskedOnceBefore2012", 2011.99, false, "abc", enc::kUTF8, 1, true, u"abc"},
        PathCase{"NaNCountsAsOld", std::nan(""), false, "abc", enc::kUTF8, 1, true, u"abc"},
        PathCase{"UnknownIsMacRomanWithoutTheHost", 2015.0, true, "\x8A", enc::kUnknown, 0, true, u"\u00E4"},
        PathCase{"Utf16HalvesTheCountAndDropsAnOddByte", 2015.0, false, std::string("a\0b\0c\0d", 7),
                 enc::kUTF16, 2, true, u"abc"},
        PathCase{"Latin1KeepsItsEncoding", 2015.0, false, "\xE9\x80", enc::kISOLatin1, 2, true,
                 u"\u00E9\u0080"},
        PathCase{"Windows1252KeepsItsEncoding", 2015.0, false, "\x80", enc::kWindowsLatin1, 2, true,
                 u"\u20AC"},
        PathCase{"MacRoman", 2015.0, false, "\xE9\x83", enc::kMacRoman, 2, true, u"\u00C8\u00C9"},
        // CoreFoundation is told the machine's order: unmarked UTF-32 would read as big-endian.
        PathCase{"Utf32InMachineOrder", 2015.0, false, MachineOrderUTF32(U"AB\U0001F600"), enc::kUTF32, 2,
                 true, u"AB\U0001F600"},
        // Values the host's list does not name reach CoreFoundation as they are.
        PathCase{"UnlistedUtf16BigEndianKeepsItsEncoding", 2015.0, false, std::string("\0a\0b", 4),
                 kCFStringEncodingUTF16BE, 2, true, u"ab"},
        PathCase{"UnlistedUtf32LittleEndianKeepsItsEncoding", 2015.0, false, std::string("c\0\0\0", 4),
                 kCFStringEncodingUTF32LE, 2, true, u"c"},
        PathCase{"EmptyText", 2015.0, false, "", enc::kUTF8, 2, true, u""}),
    [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

// The usual case costs two host calls, the encoding query and the host's own
// conversion, and no byte view of the text (no copy in the plug-in).
TEST(RBString2CFString, TheUsualPathIsTwoHostCalls) {
  for (double version : {2015.0, 2011.0}) {
    FrameUnitHost unit(version);
    hostsim::String s = unit.host().newString("Sample", enc::kUTF8);
    unit.host().clearLogs();
    OwnedCF cf{RBString2CFString(s.get())};
    ASSERT_NE(cf.s, nullptr);
    std::vector<std::string> services;
    for (const hostsim::ServiceCall &call : unit.host().calls()) services.push_back(call.service);
    EXPECT_EQ(services, (std::vector<std::string>{"REALGetStringEncoding", "REALGetStringCFString"}))
        << "host version " << version;
  }
}

// An encoding CoreFoundation does not decode is still handed to it, which
// refuses it: the plug-in puts no encoding of its own in its place.
TEST(RBString2CFString, AnEncodingCoreFoundationLacksIsRefusedByIt) {
  constexpr uint32_t kKOI8R = 0x0A02;
  FrameUnitHost unit(2015.0, HostConfig{}.answersNull("REALGetStringCFString"));
  hostsim::String s = unit.host().newString("abc", kKOI8R);
  const long creations = CFStandInCallCount("CFStringCreateWithBytes");

  EXPECT_EQ(RBString2CFString(s.get()), nullptr);

  EXPECT_EQ(CFStandInCallCount("CFStringCreateWithBytes"), creations + 1);
}

TEST(RBString2CFString, UndecodableBytesGiveNullAndLeaveTheLocksAsTheyWere) {
  FrameUnitHost unit(2015.0, HostConfig{}.answersNull("REALGetStringCFString"));
  hostsim::String s = unit.host().newString("\xFF\xFE\xFD", enc::kUTF8);
  int64_t locks = unit.host().stringLocks(s.get());

  EXPECT_EQ(RBString2CFString(s.get()), nullptr);

  EXPECT_EQ(unit.host().stringLocks(s.get()), locks);
  EXPECT_TRUE(unit.host().faults().empty());
}

// Without the bytes, CoreFoundation gets an empty input, never a null
// pointer with a count.
TEST(RBString2CFString, AMissingByteViewReadsAsEmpty) {
  FrameUnitHost unit(2015.0,
                     HostConfig{}.answersNull("REALGetStringCFString").answersNull("StringGetCString"));
  hostsim::String s = unit.host().newString("abc", enc::kUTF8);

  OwnedCF cf{RBString2CFString(s.get())};

  ASSERT_NE(cf.s, nullptr);
  EXPECT_EQ(CFStringGetLength(cf.s), 0);
}

}  // namespace
