// ASCII test (word-wide) and UTF-32 to UTF-16 conversion.
#include "bridge/unicode_conversion.h"

#include <cstring>

bool IsAllASCII(const unsigned char *bytes, size_t count) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  // A word at a time; the first word with a high bit ends the test.
  for (; i + sizeof(uint64_t) <= count; i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    if ((word & kHighBits) != 0) return false;
  }
  for (; i < count; ++i) {
    if (bytes[i] >= 0x80) return false;
  }
  return true;
}

size_t ConvertUTF32ToUTF16(const unsigned char *bytes, size_t points, uint16_t *out) {
  size_t units = 0;
  for (size_t i = 0; i < points; ++i) {
    uint32_t c;
    std::memcpy(&c, bytes + 4 * i, sizeof c);  // no alignment assumed
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c <= 0xFFFF) {
      out[units++] = static_cast<uint16_t>(c);
    } else if (c <= 0x10FFFF) {
      out[units++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[units++] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[units++] = 0xFFFD;
    }
  }
  out[units] = 0;
  return units;
}
