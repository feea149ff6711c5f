/* The text encodings as the host names them, where its string services take
 * or report one. The values are CoreFoundation's own, so a host encoding can
 * go to CoreFoundation unchanged; UTF-32 alone needs its byte order named. */
#ifndef KQZ_PLATFORM_HOST_ENCODINGS_H
#define KQZ_PLATFORM_HOST_ENCODINGS_H

#include <cstdint>

inline constexpr uint32_t kMacRomanEncoding = 0;
inline constexpr uint32_t kUTF16Encoding = 0x0100;
inline constexpr uint32_t kISOLatin1Encoding = 0x0201;
inline constexpr uint32_t kWindowsLatin1Encoding = 0x0500;
inline constexpr uint32_t kASCIIEncoding = 0x0600;
inline constexpr uint32_t kUTF8Encoding = 0x08000100;
inline constexpr uint32_t kUTF32Encoding = 0x0C000100;
// Host UTF-32 is in machine byte order and carries no byte-order mark, which
// CoreFoundation's plain UTF-32 would read as big-endian: the byte path names
// the order (UTF-32BE 0x18000100, UTF-32LE 0x1C000100).
inline constexpr uint32_t kMachineUTF32Encoding =
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 0x18000100 : 0x1C000100;
// What the host reports for a string whose encoding it does not know.
inline constexpr uint32_t kUnknownEncoding = 0xFFFF;

#endif
