// REALBuildUnicodeString and REALBuildUnicodeStringUTF16: one host string from
// bytes in a given encoding, across the host versions' string services.
#include "bridge/build_string.h"

#include "bridge/exception_translation.h"
#include "bridge/raise_exception.h"
#include "bridge/unicode_conversion.h"
#include "frame/debug_switch.h"
#include "frame/held.h"
#include "frame/host_edge.h"
#include "frame/host_version.h"
#include "frame/log.h"
#include "frame/zeroed_buffer.h"
#include "platform/host_encodings.h"

namespace {

// AsciiTest may relabel the bytes as ASCII, Unchanged keeps their encoding, and the two UTF
// treatments end in a UTF-8 string.
enum class Treatment { AsciiTest, Unchanged, UTF16, UTF32 };

struct EncodingRow {
  uint32_t encoding;
  Treatment treatment;
};

// An encoding that is not listed is still built, after a debug message. kUnknownEncoding is
// listed, so it gets the ASCII test and no message.
constexpr EncodingRow kEncodings[] = {
    {kMacRomanEncoding, Treatment::AsciiTest},
    {kISOLatin1Encoding, Treatment::AsciiTest},
    {kWindowsLatin1Encoding, Treatment::AsciiTest},
    {kUnknownEncoding, Treatment::AsciiTest},
    {kASCIIEncoding, Treatment::Unchanged},
    {kUTF8Encoding, Treatment::Unchanged},
    {kUTF16Encoding, Treatment::UTF16},
    {kUTF32Encoding, Treatment::UTF32},
};

// Below this many input bytes the UTF-32 conversion stays on the stack.
constexpr int64_t kStackConversionLimit = 800;
// The most whole points an input below the limit can hold: (800 - 1) / 4 = 199, reached from 796
// bytes on.
constexpr size_t kStackPoints = (kStackConversionLimit - 1) / 4;

// Relaxed order is enough, as the flag only decides whether to log and guards no other data.
void DebugMessage(const char *text) {
  if (DebuggingEnabled.load(std::memory_order_relaxed)) LogMessageX("%s%s", kDebugPrefix, text);
}

const EncodingRow *FindEncoding(uint32_t encoding) {
  for (const EncodingRow &row : kEncodings) {
    if (row.encoding == encoding) return &row;
  }
  return nullptr;
}

// Older hosts take no encoding when a string is built, so it is set afterwards. The count must fit
// in 32 bits, which BuildUnicodeStringUntranslated has checked.
REALstring Build(const void *data, int64_t count, uint32_t encoding) {
  int32_t length = static_cast<int32_t>(count);
  if (HostVersion() >= kHostVersion2012) return REALBuildStringWithEncoding(data, length, encoding);
  HeldHostString s(originalREALBuildString(data, length));
  if (s.get() == nullptr) return nullptr;
  REALSetStringEncoding(s.get(), encoding);
  return s.release();
}

// The host's string in `encoding`, handed back as UTF-8.
REALstring ConvertedToUTF8(const void *data, int64_t count, uint32_t encoding) {
  HeldHostString s(REALBuildStringWithEncoding(data, static_cast<int32_t>(count), encoding));
  return REALConvertString(s.get(), kUTF8Encoding);
}

REALstring BuildFromUTF32(const void *data, int64_t count) {
  if (HostVersion() >= kHostVersion2013) return ConvertedToUTF8(data, count, kUTF32Encoding);

  // The division drops one to three trailing bytes: a count of 7 gives one point.
  size_t points = static_cast<size_t>(count / 4);
  uint16_t stackUnits[2 * kStackPoints + 1];
  // Declared outside the branch, so that a heap buffer lives until the string has been built from
  // it.
  ZeroedPtr<uint16_t> heapUnits;
  uint16_t *units = stackUnits;
  if (count >= kStackConversionLimit) {
    // An astral point takes two UTF-16 units, so 800 bytes, or 200 points, need up to 400 units
    // and get 401.
    heapUnits = AllocateZeroedArray<uint16_t>(2 * points + 1);
    if (!heapUnits) {
      DebugMessage("Out of memory in REALBuildUnicodeStringUTF32.");
      return nullptr;
    }
    units = heapUnits.get();
  }
  size_t written = ConvertUTF32ToUTF16(static_cast<const unsigned char *>(data), points, units);
  // The count is in bytes, two per unit. At two units per point it cannot exceed the four input
  // bytes of that point, so it stays within the checked range.
  return REALBuildUnicodeStringUTF16(units, static_cast<int64_t>(2 * written));
}

}  // namespace

// Tests neither null nor range itself: callers pass readable data and a byte count of at most
// kMaxBuildCount.
REALstring REALBuildUnicodeStringUTF16(const void *data, int64_t count) {
  if (HostVersion() >= kHostVersion2012) return ConvertedToUTF8(data, count, kUTF16Encoding);
  HeldHostString s(originalREALBuildString(data, static_cast<int32_t>(count)));
  if (s.get() == nullptr) {
    DebugMessage("Out of memory in REALBuildUnicodeStringUTF16.");
    return nullptr;
  }
  // The label has to come before the conversion, which learns the source encoding from the string
  // alone.
  REALSetStringEncoding(s.get(), kUTF16Encoding);
  return REALConvertString(s.get(), kUTF8Encoding);
}

REALstring BuildUnicodeStringUntranslated(const void *data, int64_t count, uint32_t encoding) {
  if (data == nullptr || count < 1) return nullptr;
  // Later steps narrow the count to int32_t, where 0x80000000 would turn negative.
  if (count > kMaxBuildCount) {
    DebugMessage("Count too big for REALBuildUnicodeString.");
    return nullptr;
  }
  const EncodingRow *row = FindEncoding(encoding);
  if (row == nullptr) {
    if (DebuggingEnabled.load(std::memory_order_relaxed)) {
      LogMessageX("%s%s %u", kDebugPrefix, "Unknown encoding in REALBuildUnicodeString", encoding);
    }
    return Build(data, count, encoding);
  }
  switch (row->treatment) {
    case Treatment::UTF16:
      return REALBuildUnicodeStringUTF16(data, count);
    case Treatment::UTF32:
      return BuildFromUTF32(data, count);
    case Treatment::AsciiTest:
      // Pure ASCII text has the same bytes in these encodings, so it can carry the simpler label.
      // One byte above 0x7F keeps the caller's encoding.
      if (IsAllASCII(static_cast<const unsigned char *>(data), static_cast<size_t>(count)))
        encoding = kASCIIEncoding;
      return Build(data, count, encoding);
    case Treatment::Unchanged:
      break;
  }
  return Build(data, count, encoding);
}

// Null or empty input returns before the handler is set up. The inner function repeats the test
// because RaiseException's message path calls it directly.
REALstring REALBuildUnicodeString(const void *data, int64_t count, uint32_t encoding) noexcept {
  if (data == nullptr || count < 1) return nullptr;
  return ForHostRaising([&] { return BuildUnicodeStringUntranslated(data, count, encoding); },
                        RaiseCurrentException);
}
