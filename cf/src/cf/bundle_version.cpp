// Version-number packing: a small hand-written scanner over the version text.
#include "bundle_version.h"

#include "bundle_files.h"

namespace cfstandin::bundle {
namespace {

struct StageRow {
  char letter;
  UInt32 code;
};

// The codes rise from 'd' to 'f', so for equal version digits an earlier stage packs to a smaller
// number. Letters match in lower case only.
constexpr StageRow kStages[] = {{'d', 0x20}, {'a', 0x40}, {'b', 0x60}, {'f', 0x80}};
constexpr UInt32 kReleaseStage = 0x80;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to `maxDigits` digits at `pos`; nothing when there is none.
std::optional<UInt32> ReadNumber(std::string_view text, size_t *pos, size_t maxDigits) {
  // One digit too many fails the read instead of ending it: "123" with a limit of 2 gives nothing.
  // On failure `pos` may already have moved, so callers give up at once.
  size_t digits = 0;
  UInt32 value = 0;
  while (*pos < text.size() && IsDigit(text[*pos])) {
    if (++digits > maxDigits) return std::nullopt;
    value = value * 10 + UInt32(text[*pos] - '0');
    ++*pos;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<UInt32> PackVersion(std::string_view text) {
  size_t pos = 0;
  const std::optional<UInt32> major = ReadNumber(text, &pos, 2);
  if (!major) return std::nullopt;
  UInt32 minor = 0;
  UInt32 fix = 0;
  UInt32 *const parts[] = {&minor, &fix};
  for (UInt32 *part : parts) {
    // A missing part stays 0 and leaves `pos` on the stage letter, so "2b3" reads as 2.0.0 b3. A
    // dot with no digit after it, as in "1.", fails.
    if (pos >= text.size() || text[pos] != '.') break;
    ++pos;
    const std::optional<UInt32> value = ReadNumber(text, &pos, 1);
    if (!value) return std::nullopt;
    *part = *value;
  }
  UInt32 stage = kReleaseStage;
  UInt32 stageNumber = 0;
  if (pos < text.size()) {
    const StageRow *found = nullptr;
    for (const StageRow &row : kStages) {
      if (row.letter == text[pos]) found = &row;
    }
    if (found == nullptr) return std::nullopt;
    ++pos;
    const std::optional<UInt32> number = ReadNumber(text, &pos, 3);
    // Three digits reach 999, but the field has 8 bits; a larger number would spill into the
    // stage.
    if (!number || *number > 255) return std::nullopt;
    stage = found->code;
    stageNumber = *number;
  }
  if (pos != text.size()) return std::nullopt;
  // "10.4.1b12" gives major 0x10 and packs to 0x1041600C.
  const UInt32 bcdMajor = (*major / 10) << 4 | (*major % 10);
  return bcdMajor << 24 | minor << 20 | fix << 16 | stage << 8 | stageNumber;
}

std::optional<UInt32> VersionNumberOf(CFTypeRef value) {
  if (value == nullptr) return std::nullopt;
  if (CFGetTypeID(value) == CFNumberGetTypeID()) {
    SInt64 number = 0;
    if (!CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number)) return std::nullopt;
    // Read as 64 bits first, so negative and oversized numbers are refused here, not cut down to
    // 32 bits.
    if (number < 0 || number > SInt64(0xFFFFFFFFu)) return std::nullopt;
    return UInt32(number);
  }
  const std::optional<std::string> text = Utf8OfString(static_cast<CFStringRef>(value));
  if (!text) return std::nullopt;
  return PackVersion(*text);
}

}  // namespace cfstandin::bundle
