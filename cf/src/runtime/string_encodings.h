// Text encodings of the stand-in's strings: decoding bytes into UTF-16 units
// and encoding units into bytes, for each supported CFStringEncoding.
#ifndef CFSTANDIN_STRING_ENCODINGS_H
#define CFSTANDIN_STRING_ENCODINGS_H

#include <CoreFoundation/CFString.h>

#include <string>

namespace cfstandin {

bool IsEncodingSupported(CFStringEncoding encoding);

// Decodes `count` bytes into `out`; false when the encoding is unknown or the
// bytes are not valid text in it. Byte-order marks: a leading UTF-8 mark is
// dropped; UTF-32 takes its order from a leading mark (dropped), else
// big-endian; UTF-16 does so only with `external` (else machine order, and a
// mark stays a character). The explicit BE/LE forms keep U+FEFF.
bool DecodeBytes(const UInt8 *bytes, size_t count, CFStringEncoding encoding, bool external,
                 std::u16string *out);

// Whether the bytes are strict UTF-8 (as DecodeBytes would accept them).
bool IsWellFormedUtf8(const UInt8 *bytes, size_t count);

struct EncodeResult {
  CFIndex unitsConverted = 0;  // UTF-16 units consumed
  CFIndex bytesUsed = 0;       // bytes written (or needed, without a buffer)
};

// Encodes units as CFStringGetBytes does: stops at a character the encoding
// cannot hold unless `lossByte` is non-zero (then writes it instead), and stops
// when the next character does not fit in `maxBytes`. A null `buffer` only
// measures. With `external`, UTF-16 and UTF-32 start with a byte-order mark.
EncodeResult EncodeUnits(const char16_t *units, size_t count, CFStringEncoding encoding, UInt8 lossByte,
                         bool external, UInt8 *buffer, CFIndex maxBytes);

// Bytes one UTF-16 unit may need at most, or 0 for an unknown encoding.
CFIndex MaxBytesPerUnit(CFStringEncoding encoding);

}  // namespace cfstandin

#endif
