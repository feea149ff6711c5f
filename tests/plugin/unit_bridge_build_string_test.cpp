// Building host strings: the ASCII test, the UTF-32 conversion, the encoding
// dispatch on both sides of 2012.0 and 2013.0, the count limits, and the
// stack/heap switch of the UTF-32 buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/build_string.h"
#include "bridge/unicode_conversion.h"
#include "frame/accessors.h"
#include "support/frame_log_capture.h"
#include "support/frame_unit_host.h"

namespace {

using hostsim::ServiceCall;
namespace enc = hostsim::encoding;

// Checks how raw bytes become host strings, from the helpers up to REALBuildUnicodeString. The
// first tests call the ASCII scan and the UTF-32 conversion directly. The later ones set a host
// version through FrameUnitHost, build a string and compare the calls the simulated host recorded
// with those expected for that version and encoding. Live string counts, allocation counts and
// captured log messages show what was released, allocated and reported.
TEST(AsciiTest, FindsAHighByteAtEveryPositionOfEveryLength) {
  // 33 is one more than four 8-byte words or two 16-byte blocks, so whole steps occur with and
  // without a tail.
  for (size_t length = 0; length <= 33; ++length) {
    // 0x7F is the highest ASCII byte and 0x80 below the lowest that is not, so a bound that is off
    // by one shows up. At length 0 the data pointer may be null and the answer must still be true.
    std::vector<unsigned char> bytes(length, 0x7F);
    ASSERT_TRUE(IsAllASCII(bytes.data(), length)) << length;
    for (size_t at = 0; at < length; ++at) {
      for (unsigned char high : {0x80, 0xFF}) {
        bytes[at] = high;
        ASSERT_FALSE(IsAllASCII(bytes.data(), length)) << "length " << length << " at " << at;
        bytes[at] = 0x7F;
      }
    }
  }
}

TEST(AsciiTest, ReadsUnalignedInput) {
  unsigned char storage[24] = {};
  storage[17] = 0x90;
  // Sixteen bytes from index 1 end at index 16, just before the high byte at 17; the seventeenth
  // byte takes it in.
  EXPECT_TRUE(IsAllASCII(storage + 1, 16));
  EXPECT_FALSE(IsAllASCII(storage + 1, 17));
}

struct Utf32Case {
  std::vector<uint32_t> points;
  // The expected UTF-16 units, without the terminating zero.
  std::vector<uint16_t> units;
};

class Utf32Points : public ::testing::TestWithParam<Utf32Case> {};

// Each case through every conversion this processor runs, alone and placed
// at each point of a run of plain and astral text, so the cases fall at
// every position of the vector steps and in the tail.
TEST_P(Utf32Points, WritesUnitsAndAZero) {
  const Utf32Case &c = GetParam();
  // Leads of 0 to 5 points move the case through more than one whole step of four. A lead of 3 is
  // 0x4E2D, 0x1F680, 0x4E2D, which makes 1 + 2 + 1 = 4 units before the case starts.
  for (size_t lead = 0; lead <= 5; ++lead) {
    std::vector<uint32_t> points;
    std::vector<uint16_t> units;
    for (size_t k = 0; k < lead; ++k) {
      points.push_back(k % 2 == 0 ? 0x4E2D : 0x1F680);
      if (k % 2 == 0) {
        units.push_back(0x4E2D);
      } else {
        // The surrogate pair of 0x1F680: less 0x10000 it is 0xF680, whose upper ten bits 0x3D give
        // 0xD83D and whose lower ten bits 0x280 give 0xDE80.
        units.insert(units.end(), {0xD83D, 0xDE80});
      }
    }
    points.insert(points.end(), c.points.begin(), c.points.end());
    units.insert(units.end(), c.units.begin(), c.units.end());
    for (const Utf32Conversion &conversion : Utf32Conversions()) {
      SCOPED_TRACE(std::string(conversion.name) + ", after " + std::to_string(lead) + " points");
      // Offset by one byte: points are read without an alignment assumption.
      std::vector<unsigned char> bytes(4 * points.size() + 1);
      // The empty case with no lead has no points, and memcpy must not be given the null pointer
      // an empty vector may return.
      if (!points.empty()) std::memcpy(bytes.data() + 1, points.data(), 4 * points.size());
      // Two units a point is the most a conversion can write, and one more holds the zero. The
      // filler is not zero, so a missing terminator is seen.
      std::vector<uint16_t> out(2 * points.size() + 1, 0xAAAA);

      size_t written = conversion.convert(bytes.data() + 1, points.size(), out.data());

      // The returned count leaves the terminating zero out. It is asserted first, because the
      // lines below use it as an index.
      ASSERT_EQ(written, units.size());
      EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + written), units);
      EXPECT_EQ(out[written], 0);
    }
  }
}

TEST(Utf32Conversions, TheFastestServesConversion) {
  ASSERT_FALSE(Utf32Conversions().empty());
  // The list ends with the scalar conversion.
  EXPECT_STREQ(Utf32Conversions().back().name, "scalar");
  const uint32_t points[] = {0x41, 0x1F600, 0x42, 0x43, 0x10437, 0x44};
  // Room for 2 * 6 + 1 units. Four plain points and two astral ones give 4 + 2 * 2 = 8 units, so
  // the last text unit, 0x44, is at index 7.
  uint16_t out[13];
  EXPECT_EQ(ConvertUTF32ToUTF16(reinterpret_cast<const unsigned char *>(points), 6, out), 8u);
  EXPECT_EQ(out[7], 0x44);
}

// A lone surrogate gives no unit at all, while a value above 0x10FFFF gives one 0xFFFD: in the
// first case 0xD800 disappears and 0x110000 is replaced. 0xD7FF and 0xE000, the neighbours of the
// surrogate range, are kept. A zero point is ordinary text and does not end the conversion.
INSTANTIATE_TEST_SUITE_P(
    Points, Utf32Points,
    ::testing::Values(
        Utf32Case{{0x41, 0xD800, 0x1F600, 0x110000}, {0x0041, 0xD83D, 0xDE00, 0xFFFD}},
        Utf32Case{{0xD7FF, 0xDFFF, 0xE000, 0xFFFF}, {0xD7FF, 0xE000, 0xFFFF}},
        Utf32Case{{0x10000, 0x10FFFF}, {0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
        Utf32Case{{0xFFFFFFFF, 0}, {0xFFFD, 0}}, Utf32Case{{}, {}},
        // Whole steps of four: astral lanes in every pattern of a step.
        Utf32Case{{0x10000, 0x41, 0x10FFFF, 0xFFFF, 0x42, 0x1F600, 0x1F601, 0x43},
                  {0xD800, 0xDC00, 0x41, 0xDBFF, 0xDFFF, 0xFFFF, 0x42, 0xD83D, 0xDE00, 0xD83D, 0xDE01, 0x43}},
        Utf32Case{{0x1F600, 0x1F600, 0x1F600, 0x1F600, 0x61, 0x62, 0x63, 0x64},
                  {0xD83D, 0xDE00, 0xD83D, 0xDE00, 0xD83D, 0xDE00, 0xD83D, 0xDE00, 0x61, 0x62, 0x63, 0x64}}));

// The service calls a build made, by name, in order.
std::vector<std::string> ServiceNames(const hostsim::Host &host) {
  std::vector<std::string> names;
  for (const ServiceCall &call : host.calls()) names.push_back(call.service);
  return names;
}

// Drops the plug-in's lock on a result, so the host audit stays clean.
struct Result {
  // Declare a Result after its FrameUnitHost: locals are destroyed in reverse order, so the unlock
  // reaches a host that still exists.
  REALstring s;
  ~Result() {
    if (s != nullptr) REALUnlockString(s);
  }
};

struct DispatchCase {
  double version;
  std::string bytes;
  // The encoding the caller passes in, which may differ from the one the string is built with.
  uint32_t encoding;
  uint32_t builtWith;  // what the host was asked for
  std::vector<std::string> services;
};

class EncodingDispatch : public ::testing::TestWithParam<DispatchCase> {};

// The bytes must come back as they went in; in these cases the build may change the encoding label
// but does not convert the text.
TEST_P(EncodingDispatch, BuildsWithTheRightServiceAndEncoding) {
  const DispatchCase &c = GetParam();
  FrameUnitHost unit(c.version);
  Result r{REALBuildUnicodeString(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.encoding)};

  ASSERT_NE(r.s, nullptr);
  // Read while r still holds its string, so the unlock in its destructor is not yet in the list.
  EXPECT_EQ(ServiceNames(unit.host()), c.services);
  EXPECT_EQ(unit.host().stringEncoding(r.s), c.builtWith);
  EXPECT_EQ(unit.host().stringBytes(r.s), c.bytes);
}

const std::vector<std::string> kWithEncoding = {"REALBuildStringWithEncoding"};
// Hosts before 2012.0 take two calls, since their build service is not given an encoding.
const std::vector<std::string> kPlainBuild = {"REALBuildString", "REALSetStringEncoding"};

// Pure ASCII text in Mac Roman, Latin-1, Windows Latin-1 or an unknown encoding is labelled ASCII,
// and one high byte keeps the caller's label: "abc" in Mac Roman becomes ASCII, "caf\x8E" stays
// Mac Roman. UTF-8 and 514 keep their label even for "abc". Version 2012.0 already takes the
// single call; 2011.9, 0.0 and a version that is not a number take the older pair.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodingDispatch,
    ::testing::Values(DispatchCase{2015.0, "abc", enc::kMacRoman, enc::kASCII, kWithEncoding},
                      DispatchCase{2015.0, "caf\x8E", enc::kMacRoman, enc::kMacRoman, kWithEncoding},
                      DispatchCase{2015.0, "abc", enc::kISOLatin1, enc::kASCII, kWithEncoding},
                      DispatchCase{2015.0, "\xE9t\xE9", enc::kISOLatin1, enc::kISOLatin1, kWithEncoding},
                      DispatchCase{2015.0, "abc", enc::kWindowsLatin1, enc::kASCII, kWithEncoding},
                      DispatchCase{2015.0, "abc", enc::kUnknown, enc::kASCII, kWithEncoding},
                      DispatchCase{2015.0, "abcdefgh\x80", enc::kUnknown, enc::kUnknown, kWithEncoding},
                      DispatchCase{2015.0, "x\x80", enc::kASCII, enc::kASCII, kWithEncoding},
                      DispatchCase{2015.0, "abc", enc::kUTF8, enc::kUTF8, kWithEncoding},
                      DispatchCase{2012.0, "abc", 514, 514, kWithEncoding},
                      DispatchCase{2011.9, "abc", enc::kMacRoman, enc::kASCII, kPlainBuild},
                      DispatchCase{2011.9, "caf\x8E", enc::kMacRoman, enc::kMacRoman, kPlainBuild},
                      DispatchCase{std::nan(""), "abc", enc::kUTF8, enc::kUTF8, kPlainBuild},
                      DispatchCase{0.0, "abc", 514, 514, kPlainBuild}));

// Copies n raw bytes, so wider units keep the byte order of the machine, as they do when passed to
// the build.
std::vector<unsigned char> Bytes(const void *data, size_t n) {
  const auto *p = static_cast<const unsigned char *>(data);
  // Two pointers in braces pick the range constructor here, since a pointer cannot become an
  // unsigned char element.
  return {p, p + n};
}

// The intermediate string as the host was handed it: its bytes, and the
// encoding they were built with or given afterwards.
struct Handed {
  uint32_t encoding;
  std::vector<unsigned char> bytes;
  bool operator==(const Handed &o) const { return encoding == o.encoding && bytes == o.bytes; }
};

void PrintTo(const Handed &h, std::ostream *os) {
  *os << "encoding 0x" << std::hex << h.encoding << ", bytes";
  // The cast prints a number instead of a character, and std::hex from the line above still
  // applies to it.
  for (unsigned char b : h.bytes) *os << " " << static_cast<int>(b);
}

// Newer hosts build with the encoding; older ones build, then set it.
Handed FirstHanded(const hostsim::Host &host) {
  // Goes through the calls in order and stops at the first build whose encoding is known. On older
  // hosts the bytes come from REALBuildString and the encoding from the REALSetStringEncoding
  // after it, so the two are joined here. If no encoding is set, it stays 0.
  Handed handed{0, {}};
  for (const ServiceCall &call : host.calls()) {
    if (call.service == "REALBuildStringWithEncoding")
      return {call.encoding, Bytes(call.text.data(), call.text.size())};
    if (call.service == "REALBuildString") handed.bytes = Bytes(call.text.data(), call.text.size());
    if (call.service == "REALSetStringEncoding") {
      handed.encoding = call.encoding;
      return handed;
    }
  }
  return handed;
}

struct UnicodeCase {
  double version;
  std::vector<unsigned char> bytes;
  uint32_t encoding;
  // The expected bytes of the final string, whatever encoding the input had.
  std::string utf8;
  std::vector<std::string> services;
  // What the host must receive before the conversion to UTF-8; this tells UTF-32 passed on whole
  // from UTF-32 converted first.
  Handed handed;
};

class UnicodePaths : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(UnicodePaths, EndAsUTF8AndReleaseTheIntermediate) {
  const UnicodeCase &c = GetParam();
  FrameUnitHost unit(c.version);
  // Counted before the build, so that an intermediate string left behind shows as one too many.
  size_t before = unit.host().liveStringCount();
  Result r{REALBuildUnicodeString(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.encoding)};

  ASSERT_NE(r.s, nullptr);
  EXPECT_EQ(unit.host().stringEncoding(r.s), enc::kUTF8);
  EXPECT_EQ(unit.host().stringBytes(r.s), c.utf8);
  // The result is still locked at this point, so the REALUnlockString expected in the list is the
  // release of the intermediate string.
  EXPECT_EQ(ServiceNames(unit.host()), c.services);
  EXPECT_EQ(FirstHanded(unit.host()), c.handed);
  EXPECT_EQ(unit.host().liveStringCount(), before + 1) << "only the result is left";
}

// Four units, 8 bytes: the last character lies above 0xFFFF and takes a surrogate pair.
const uint16_t kUtf16Text[] = {0x0048, 0x00E9, 0xD83D, 0xDE00};  // "Hé😀"
const uint32_t kUtf32Text[] = {0x48, 0xE9, 0x1F600};
const uint32_t kUtf32WithOddTail[] = {0x48, 0x7A7A};  // 6 bytes used: "H" and two ignored bytes
// The same text takes 1 + 2 + 4 = 7 bytes in UTF-8.
const char kUtf8Text[] = "H\xC3\xA9\xF0\x9F\x98\x80";
// Shared by the UTF-16 rows and by the UTF-32 rows converted before the build, which must hand
// over the same bytes.
const Handed kAsUtf16{enc::kUTF16, Bytes(kUtf16Text, 8)};
const std::vector<std::string> kModernUTF16 = {"REALBuildStringWithEncoding", "REALConvertString",
                                               "REALUnlockString"};
const std::vector<std::string> kOldUTF16 = {"REALBuildString", "REALSetStringEncoding", "REALConvertString",
                                            "REALUnlockString"};

// The versions sit on the limits: 2012.0 already builds in one call, 2012.99 still converts UTF-32
// first and 2013.0 does not. In the last row 6 bytes hold one whole point, so the host gets the
// single unit 0x0048, 2 bytes long.
INSTANTIATE_TEST_SUITE_P(
    Paths, UnicodePaths,
    ::testing::Values(
        UnicodeCase{2012.0, Bytes(kUtf16Text, 8), enc::kUTF16, kUtf8Text, kModernUTF16, kAsUtf16},
        UnicodeCase{2011.0, Bytes(kUtf16Text, 8), enc::kUTF16, kUtf8Text, kOldUTF16, kAsUtf16},
        // From 2013.0 the host is handed the UTF-32 text whole; before, the
        // units converted here.
        UnicodeCase{2013.0,
                    Bytes(kUtf32Text, 12),
                    enc::kUTF32,
                    kUtf8Text,
                    kModernUTF16,
                    {enc::kUTF32, Bytes(kUtf32Text, 12)}},
        UnicodeCase{2012.99, Bytes(kUtf32Text, 12), enc::kUTF32, kUtf8Text, kModernUTF16, kAsUtf16},
        UnicodeCase{2011.0, Bytes(kUtf32Text, 12), enc::kUTF32, kUtf8Text, kOldUTF16, kAsUtf16},
        UnicodeCase{2012.5,
                    Bytes(kUtf32WithOddTail, 6),
                    enc::kUTF32,
                    "H",
                    kModernUTF16,
                    {enc::kUTF16, Bytes(kUtf16Text, 2)}}));

TEST(Utf32Path, OlderHostsGetTheConvertedUnitsWithTheirByteCount) {
  FrameUnitHost unit(2012.5);
  const uint32_t points[] = {0x41, 0xD800, 0x1F600, 0x110000};
  Result r{REALBuildUnicodeString(points, sizeof points, enc::kUTF32)};

  std::vector<ServiceCall> builds = unit.host().callsOf("REALBuildStringWithEncoding");
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0].encoding, enc::kUTF16);
  // Counted in bytes: the four points give 1 + 0 + 2 + 1 = 4 units, as the lone surrogate is
  // dropped, and the terminating zero is not included.
  ASSERT_EQ(builds[0].number, 8);
  const uint16_t units[] = {0x0041, 0xD83D, 0xDE00, 0xFFFD};
  EXPECT_EQ(builds[0].text, std::string(reinterpret_cast<const char *>(units), 8));
}

struct BufferCase {
  size_t points;  // all above 0xFFFF
  long heapAllocations;
};

class Utf32Buffers : public ::testing::TestWithParam<BufferCase> {};

// The switch goes by the size of the input: 199 points are 796 bytes and stay on the stack, 200
// points are 800 bytes and take one allocation. Each point needs two units, so the buffer is used
// as fully as its input allows, and a buffer too small would lose text.
TEST_P(Utf32Buffers, UseTheHeapFrom800BytesOn) {
  FrameUnitHost unit(2012.0);
  std::vector<uint32_t> points(GetParam().points, 0x1F600);
  // Read just before the build, so allocations made while setting up the host do not count.
  long before = CFStandInAllocationCount();
  Result r{REALBuildUnicodeString(points.data(), static_cast<int64_t>(4 * points.size()), enc::kUTF32)};

  EXPECT_EQ(CFStandInAllocationCount() - before, GetParam().heapAllocations);
  std::vector<ServiceCall> builds = unit.host().callsOf("REALBuildStringWithEncoding");
  ASSERT_EQ(builds.size(), 1u);
  // A surrogate pair takes 4 bytes, as does a UTF-32 point, so the byte count equals that of the
  // input.
  EXPECT_EQ(builds[0].number, static_cast<int64_t>(4 * points.size())) << "two units a point, none lost";
  ASSERT_NE(r.s, nullptr);
  EXPECT_EQ(unit.host().stringBytes(r.s).size(), 4 * points.size()) << "four UTF-8 bytes a point";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Utf32Buffers,
                         ::testing::Values(BufferCase{1, 0}, BufferCase{199, 0}, BufferCase{200, 1},
                                           BufferCase{5000, 1}));

// The largest input below the limit: 799 bytes are 199 whole points with 3 bytes left over, which
// are ignored.
TEST(Utf32Buffers, A799ByteInputStaysOnTheStack) {
  FrameUnitHost unit(2012.0);
  std::vector<unsigned char> bytes(799, 0);
  long before = CFStandInAllocationCount();
  Result r{REALBuildUnicodeString(bytes.data(), 799, enc::kUTF32)};
  EXPECT_EQ(CFStandInAllocationCount(), before);
  ASSERT_EQ(unit.host().callsOf("REALBuildStringWithEncoding").size(), 1u);
  // The points are all zero and still count as text: 199 units of 2 bytes, 398 in all.
  EXPECT_EQ(unit.host().callsOf("REALBuildStringWithEncoding")[0].number, 2 * 199);
}

// The parameter is the state of the debug switch.
class QuietRefusals : public ::testing::TestWithParam<bool> {};

// Each refusal: nil, no host call; the debug messages only with the switch on.
TEST_P(QuietRefusals, WriteTheirDebugMessagesOnlyWhenDebugging) {
  const bool debugging = GetParam();
  struct Refusal {
    const void *data;
    // In bytes, as the caller gives it; it need not match the data behind the pointer.
    int64_t count;
    uint32_t encoding;
    double version;
    long failAllocation;
    const char *message;  // null: nothing even when debugging
  };
  // Only four characters stand behind the huge counts, so those rows also depend on the refusal
  // coming before the text is read.
  static const char kText[] = "abcd";
  // 200 points are 800 bytes, the smallest input that takes the heap buffer; a shorter one would
  // have no allocation to fail.
  std::vector<uint32_t> big(200, 0x41);
  // Null data and counts of zero or less are refused without a message even when debugging. A
  // count above 0x7FFFFFFF and a failed buffer each have their own message, so the text also shows
  // how far the call got.
  const Refusal refusals[] = {
      {nullptr, 4, enc::kUTF8, 2015.0, -1, nullptr},
      {kText, 0, enc::kUTF8, 2015.0, -1, nullptr},
      {kText, -7, enc::kUTF8, 2015.0, -1, nullptr},
      {kText, 0x80000000LL, enc::kUTF8, 2015.0, -1, "KQZ Debug: Count too big for REALBuildUnicodeString."},
      {kText, INT64_MAX, enc::kUTF32, 2011.0, -1, "KQZ Debug: Count too big for REALBuildUnicodeString."},
      {big.data(), 800, enc::kUTF32, 2011.0, 0, "KQZ Debug: Out of memory in REALBuildUnicodeStringUTF32."},
      // The largest accepted count gets as far as the buffer (which fails
      // before a byte is read); one more is refused before it.
      {kText, 0x7FFFFFFFLL, enc::kUTF32, 2011.0, 0,
       "KQZ Debug: Out of memory in REALBuildUnicodeStringUTF32."},
      {kText, 0x80000000LL, enc::kUTF32, 2011.0, 0, "KQZ Debug: Count too big for REALBuildUnicodeString."},
  };
  for (const Refusal &refusal : refusals) {
    FrameUnitHost unit(refusal.version);
    // Set after the FrameUnitHost is made, because its constructor turns debugging off.
    DebuggingEnabled.store(debugging);
    FrameLogCapture log;
    CFStandInFailAllocationAt(refusal.failAllocation);

    EXPECT_EQ(REALBuildUnicodeString(refusal.data, refusal.count, refusal.encoding), nullptr)
        << refusal.count;

    // A row refused before the buffer leaves the planned failure unused, so it is withdrawn here
    // and cannot hit a later allocation.
    CFStandInFailAllocationAt(-1);
    // Each row has a new host, so an empty list means that this refusal reached no service.
    EXPECT_TRUE(unit.host().calls().empty()) << refusal.count;
    std::vector<std::string> expected;
    if (debugging && refusal.message != nullptr) expected.push_back(refusal.message);
    EXPECT_EQ(log.messages(), expected) << refusal.count;
  }
}

INSTANTIATE_TEST_SUITE_P(Switch, QuietRefusals, ::testing::Bool());

// The text is plain ASCII, yet the string keeps 514: an encoding the build does not know is passed
// on as it is and not relabelled. The message ends with the number in decimal, and the switch
// decides whether it is written, not whether the string is built.
TEST(UnknownEncoding, IsReportedWhenDebuggingAndBuiltAllTheSame) {
  for (bool debugging : {false, true}) {
    FrameUnitHost unit(2015.0);
    DebuggingEnabled.store(debugging);
    FrameLogCapture log;
    Result r{REALBuildUnicodeString("ab", 2, 514)};
    ASSERT_NE(r.s, nullptr);
    EXPECT_EQ(unit.host().stringEncoding(r.s), 514u);
    std::vector<std::string> expected;
    if (debugging) expected.push_back("KQZ Debug: Unknown encoding in REALBuildUnicodeString 514");
    EXPECT_EQ(log.messages(), expected);
  }
}

TEST(OldHostUtf16, WithoutABuiltStringReportsOutOfMemoryWhenDebugging) {
  // The host answers nil for the build, so the failure comes from the service and not from an
  // allocation.
  FrameUnitHost unit(2011.0, hostsim::HostConfig{}.answersNull("REALBuildString"));
  DebuggingEnabled.store(true);
  FrameLogCapture log;
  EXPECT_EQ(REALBuildUnicodeString(kUtf16Text, 8, enc::kUTF16), nullptr);
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"KQZ Debug: Out of memory in REALBuildUnicodeStringUTF16."});
  // On this older path a nil build ends the call. From 2012.0 on, the conversion is still asked
  // with nil, as the MissingResults cases show.
  EXPECT_EQ(unit.host().callCount("REALConvertString"), 0);
}

}  // namespace

namespace {

struct MissingResultCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char *name;
  double version;
  std::vector<unsigned char> bytes;
  uint32_t encoding;
  // The one service that gives nil in this case; the others work as usual.
  const char *answersNull;
  std::vector<std::string> services;
  bool convertGetsNil;  // "REALConvertString" is asked with the nil build
};

class MissingResults : public ::testing::TestWithParam<MissingResultCase> {};

// A build or conversion that gives nothing yields nil; the conversion to
// UTF-8 is still asked, with nil, and every intermediate string is released.
TEST_P(MissingResults, GiveNilAndReleaseTheIntermediate) {
  const MissingResultCase &c = GetParam();
  FrameUnitHost unit(c.version, hostsim::HostConfig{}.answersNull(c.answersNull));
  size_t before = unit.host().liveStringCount();

  EXPECT_EQ(REALBuildUnicodeString(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.encoding),
            nullptr);

  EXPECT_EQ(ServiceNames(unit.host()), c.services);
  // The single-byte cases have no conversion, so the loop below checks nothing for them; the
  // comparison of service names above already shows that none was asked.
  std::vector<ServiceCall> converts = unit.host().callsOf("REALConvertString");
  for (const ServiceCall &call : converts) {
    EXPECT_EQ(call.string == nullptr, c.convertGetsNil);
    EXPECT_EQ(call.encoding, enc::kUTF8);
  }
  // No result is expected, so the count must return to its starting value and not stay one above
  // it.
  EXPECT_EQ(unit.host().liveStringCount(), before);
}

const uint16_t kTwoUnits[] = {'h', 'i'};
// The second point is astral, so the case converted here has a surrogate pair in the text given to
// the failing build.
const uint32_t kTwoPoints[] = {'h', 0x1F600};

// When the build fails there is no intermediate string, and the list has no REALUnlockString. When
// the conversion fails, the built string exists and the unlock must follow, on hosts before and
// after 2012.0 alike. Single-byte text ends with its build and is not converted.
INSTANTIATE_TEST_SUITE_P(
    Services, MissingResults,
    ::testing::Values(MissingResultCase{"Utf16From2012",
                                        2012.0,
                                        Bytes(kTwoUnits, 4),
                                        enc::kUTF16,
                                        "REALBuildStringWithEncoding",
                                        {"REALBuildStringWithEncoding", "REALConvertString"},
                                        true},
                      MissingResultCase{"Utf32From2013",
                                        2013.0,
                                        Bytes(kTwoPoints, 8),
                                        enc::kUTF32,
                                        "REALBuildStringWithEncoding",
                                        {"REALBuildStringWithEncoding", "REALConvertString"},
                                        true},
                      MissingResultCase{"Utf32ConvertedHere",
                                        2012.5,
                                        Bytes(kTwoPoints, 8),
                                        enc::kUTF32,
                                        "REALBuildStringWithEncoding",
                                        {"REALBuildStringWithEncoding", "REALConvertString"},
                                        true},
                      MissingResultCase{"SingleByteIsNotConverted",
                                        2015.0,
                                        Bytes("abc", 3),
                                        enc::kMacRoman,
                                        "REALBuildStringWithEncoding",
                                        {"REALBuildStringWithEncoding"},
                                        false},
                      MissingResultCase{"OldSingleByteIsNotConverted",
                                        2011.0,
                                        Bytes("abc", 3),
                                        enc::kUTF8,
                                        "REALBuildString",
                                        {"REALBuildString"},
                                        false},
                      MissingResultCase{
                          "NoUtf8From2012",
                          2015.0,
                          Bytes(kTwoUnits, 4),
                          enc::kUTF16,
                          "REALConvertString",
                          {"REALBuildStringWithEncoding", "REALConvertString", "REALUnlockString"},
                          false},
                      MissingResultCase{"NoUtf8BeforeIt",
                                        2011.0,
                                        Bytes(kTwoUnits, 4),
                                        enc::kUTF16,
                                        "REALConvertString",
                                        {"REALBuildString", "REALSetStringEncoding", "REALConvertString",
                                         "REALUnlockString"},
                                        false}),
    [](const ::testing::TestParamInfo<MissingResultCase> &info) { return std::string(info.param.name); });

}  // namespace
