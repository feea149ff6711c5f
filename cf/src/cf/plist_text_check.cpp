// The NUL check of property lists. For the binary form it walks the offset
// table and looks into every string object; anything out of bounds is refused.
#include "plist_text_check.h"

#include <cstdint>

namespace cfstandin::bundle {
namespace {

constexpr std::string_view kBinaryMagic = "bplist";
constexpr size_t kHeaderBytes = 8;
constexpr size_t kTrailerBytes = 32;

enum : unsigned { kAsciiString = 0x5, kUtf16String = 0x6, kUtf8String = 0x7, kInteger = 0x1 };

class BinaryList {
 public:
  explicit BinaryList(std::string_view bytes) : bytes_(bytes) {}

  bool StringsHoldNoNul() const {
    if (bytes_.size() < kHeaderBytes + kTrailerBytes) return false;
    const size_t trailer = bytes_.size() - kTrailerBytes;
    const unsigned offsetSize = Byte(trailer + 6);
    uint64_t objects = 0;
    uint64_t tableOffset = 0;
    if (offsetSize < 1 || offsetSize > 8 || !Read(trailer + 8, 8, &objects) ||
        !Read(trailer + 24, 8, &tableOffset)) {
      return false;
    }
    if (tableOffset > trailer || objects > (trailer - tableOffset) / offsetSize) return false;
    for (uint64_t i = 0; i < objects; ++i) {
      uint64_t offset = 0;
      if (!Read(size_t(tableOffset + i * offsetSize), offsetSize, &offset) || offset >= trailer) return false;
      if (!ObjectIsClean(size_t(offset), trailer)) return false;
    }
    return true;
  }

 private:
  unsigned Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

  // A big-endian unsigned number of `size` bytes (at most 8) at `at`.
  bool Read(size_t at, size_t size, uint64_t *out) const {
    if (size > 8 || at > bytes_.size() || size > bytes_.size() - at) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | Byte(at + i);
    *out = value;
    return true;
  }

  // A string object at `at` (before `end`) holds no NUL unit; other objects pass.
  bool ObjectIsClean(size_t at, size_t end) const {
    const unsigned marker = Byte(at);
    const unsigned type = marker >> 4;
    if (type != kAsciiString && type != kUtf16String && type != kUtf8String) return true;
    uint64_t count = marker & 0xF;
    size_t start = at + 1;
    if (count == 0xF) {  // the count follows as an integer object
      if (start >= end || Byte(start) >> 4 != kInteger) return false;
      const size_t size = size_t(1) << (Byte(start) & 0x3);
      if (!Read(start + 1, size, &count)) return false;
      start += 1 + size;
    }
    const uint64_t unitBytes = type == kUtf16String ? 2 : 1;
    if (start > end || count > (end - start) / unitBytes) return false;
    for (uint64_t i = 0; i < count; ++i) {
      const size_t unit = size_t(start + i * unitBytes);
      if (Byte(unit) == 0 && (unitBytes == 1 || Byte(unit + 1) == 0)) return false;
    }
    return true;
  }

  std::string_view bytes_;
};

}  // namespace

bool IsSafeToParse(std::string_view bytes) {
  if (bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic) return BinaryList(bytes).StringsHoldNoNul();
  return bytes.find('\0') == std::string_view::npos;
}

}  // namespace cfstandin::bundle
