/* The text encodings as the host names them, where its string services take
 * or report one. The values are CoreFoundation's own, so a host encoding can
 * go to CoreFoundation unchanged. */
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
// What the host reports for a string whose encoding it does not know.
inline constexpr uint32_t kUnknownEncoding = 0xFFFF;

#endif
