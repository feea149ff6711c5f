// Version-number packing: a small hand-written scanner over the version text.
#include "bundle/bundle_version.h"

#include <optional>
#include <string>

#include "bundle/bundle_cf_helpers.h"
#include "runtime/runtime.h"

namespace cfstandin::bundle {
namespace {

struct StageRow {
  char letter;
  UInt32 code;
};

constexpr StageRow kStages[] = {{'d', 0x20}, {'a', 0x40}, {'b', 0x60}, {'f', 0x80}};
constexpr UInt32 kReleaseStage = 0x80;
// A text such as "12.3.4f255" fills all ten places.
constexpr size_t kMaxVersionLength = 10;
constexpr UInt32 kMaxStageNumber = 255;
constexpr size_t kMaxStageDigits = 3;

CFStringRef NumericVersionKey() { return CFSTR("CFBundleNumericVersion"); }

// Walks the text once; each step takes what it can and says whether the
// numeric part goes on.
class VersionScanner {
 public:
  explicit VersionScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // On failure neither the position nor *value changes, so a caller's zero default stands for a
  // missing piece.
  bool Digit(UInt32 *value) {
    if (AtEnd() || text_[pos_] < '0' || text_[pos_] > '9') return false;
    *value = UInt32(text_[pos_++] - '0');
    return true;
  }
  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  std::optional<UInt32> Stage() {
    for (const StageRow &row : kStages) {
      if (Take(row.letter)) return row.code;
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

UInt32 PackVersion(std::string_view text) {
  if (text.empty() || text.size() > kMaxVersionLength) return 0;
  VersionScanner scan(text);
  UInt32 major = 0, minor = 0, fix = 0, stage = kReleaseStage, number = 0;
  // The numeric part: each piece may end it; a missing "." hands over to the stage.
  bool numeric = true;
  UInt32 digit = 0;
  if (scan.Digit(&digit)) {
    major = digit;
    // Each digit takes four bits, so "12" becomes 0x12, not 0x0C.
    if (scan.Digit(&digit)) major = major << 4 | digit;
    numeric = scan.AtEnd() || scan.Take('.');
  } else {
    // With no leading digit the major stays 0: ".5" has minor 5.
    numeric = scan.Take('.');
  }
  if (numeric && !scan.AtEnd()) {
    // A missing digit is no error here: in "1.b2" this turns numeric off, and the scan goes on at
    // "b".
    numeric = scan.Digit(&minor) && (scan.AtEnd() || scan.Take('.'));
  }
  // The result is ignored because "1.2.b3" may leave the bug-fix at 0. In "1.2.34" the "4" is left
  // over and fails as a stage letter.
  if (numeric && !scan.AtEnd()) scan.Digit(&fix);
  if (!scan.AtEnd()) {
    const std::optional<UInt32> code = scan.Stage();
    if (!code) return 0;
    stage = *code;
  }
  for (size_t i = 0; i < kMaxStageDigits && !scan.AtEnd(); ++i) {
    if (!scan.Digit(&digit)) return 0;
    number = number * 10 + digit;
  }
  // Rejects a fourth digit as well as values such as 256, which would spill into the stage bits.
  if (!scan.AtEnd() || number > kMaxStageNumber) return 0;
  // "10.4.1b12" gives 0x10, 4, 1, 0x60 and 12, packed as 0x1041600C.
  return major << 24 | minor << 20 | fix << 16 | stage << 8 | number;
}

// Running it again changes nothing once a number is stored, since a number returns early.
void FixUpNumericVersion(CFMutableDictionaryRef info) {
  if (info == nullptr) return;
  CFTypeRef numeric = CFDictionaryGetValue(info, NumericVersionKey());
  CFTypeRef text = numeric;
  if (numeric != nullptr) {
    if (CFGetTypeID(numeric) == CFNumberGetTypeID()) return;
    if (CFGetTypeID(numeric) != CFStringGetTypeID()) {
      CFDictionaryRemoveValue(info, NumericVersionKey());
      return;
    }
  } else {
    text = CFDictionaryGetValue(info, kCFBundleVersionKey);
    if (text == nullptr || CFGetTypeID(text) != CFStringGetTypeID()) return;
  }
  const std::optional<std::string> utf8 = Utf8OfString(static_cast<CFStringRef>(text));
  // Text that cannot be converted or packed is stored as 0. Majors from 80 up set the sign bit, so
  // "80" is stored as a negative number.
  const SInt32 packed = SInt32(utf8 ? PackVersion(*utf8) : 0);
  Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &packed));
  if (number) CFDictionarySetValue(info, NumericVersionKey(), number.get());
}

UInt32 VersionNumberOfInfo(CFDictionaryRef info) {
  CFTypeRef numeric = info != nullptr ? CFDictionaryGetValue(info, NumericVersionKey()) : nullptr;
  if (numeric == nullptr || CFGetTypeID(numeric) != CFNumberGetTypeID()) return 0;
  SInt64 value = 0;
  // The conversion fails when it would lose information, so a fraction such as 1.5 yields 0.
  if (!CFNumberGetValue(static_cast<CFNumberRef>(numeric), kCFNumberSInt64Type, &value)) return 0;
  // Masking the sign-extended value restores the packed bits: -2147450880 becomes 0x80008000.
  return UInt32(uint64_t(value) & 0xFFFFFFFFu);
}

}  // namespace cfstandin::bundle
