// The two byte-level passes of building host strings: the ASCII test and the
// UTF-32 to UTF-16 conversion for hosts that do not take UTF-32.
#ifndef KQZ_BRIDGE_UNICODE_CONVERSION_H
#define KQZ_BRIDGE_UNICODE_CONVERSION_H

#include <cstddef>
#include <cstdint>
#include <vector>

// True when all `count` bytes are below 0x80; one forward pass, block-wise,
// that ends within the block holding the first high byte.
bool IsAllASCII(const unsigned char *bytes, size_t count);

// The block scans behind it, each returning how many leading bytes lie in
// whole blocks without a high byte. AsciiBlockScans() lists those this
// processor runs, fastest first (IsAllASCII takes the first); tests run the
// same cases through each with IsAllASCIIWith.
struct AsciiBlockScan {
  const char *name;
  size_t (*scanBlocks)(const unsigned char *bytes, size_t count);
};
const std::vector<AsciiBlockScan> &AsciiBlockScans();
bool IsAllASCIIWith(const AsciiBlockScan &scan, const unsigned char *bytes, size_t count);

// Converts `points` 32-bit code points (machine byte order, any alignment)
// into UTF-16 units at `out`, which has room for 2 * points + 1 units, and
// writes one zero unit after them. Lone surrogates are dropped, points past
// 0x10FFFF become U+FFFD. Returns the number of units, the zero not counted.
size_t ConvertUTF32ToUTF16(const unsigned char *bytes, size_t points, uint16_t *out);

// The conversions behind it, those this processor runs, fastest first
// (ConvertUTF32ToUTF16 takes the first; "scalar", point by point, is last);
// tests run each on the same cases.
struct Utf32Conversion {
  const char *name;
  size_t (*convert)(const unsigned char *bytes, size_t points, uint16_t *out);
};
const std::vector<Utf32Conversion> &Utf32Conversions();

#endif
