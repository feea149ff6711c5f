// The two byte-level passes of building host strings: the ASCII test and the
// UTF-32 to UTF-16 conversion for hosts that do not take UTF-32.
#ifndef KQZ_BRIDGE_UNICODE_CONVERSION_H
#define KQZ_BRIDGE_UNICODE_CONVERSION_H

#include <cstddef>
#include <cstdint>

// True when all `count` bytes are below 0x80; one forward pass.
bool IsAllASCII(const unsigned char *bytes, size_t count);

// Converts `points` 32-bit code points (machine byte order, any alignment)
// into UTF-16 units at `out`, which has room for 2 * points + 1 units, and
// writes one zero unit after them. Lone surrogates are dropped, points past
// 0x10FFFF become U+FFFD. Returns the number of units, the zero not counted.
size_t ConvertUTF32ToUTF16(const unsigned char *bytes, size_t points, uint16_t *out);

#endif
