// RBString2CFString: the host converts when it can; otherwise its stored
// bytes are decoded by CoreFoundation in the string's own encoding.
#include "bridge/string_to_cf.h"

#include "bridge/host_string_holders.h"
#include "frame/host_version.h"
#include "platform/host_encodings.h"

namespace {

// Inlined into both callers: the byte path of a string of unknown encoding
// is the common one, and a call of its own would cost as much again as the
// checks it makes (each host call is already one load, one test, one call).
[[gnu::always_inline]] inline CFStringRef FromBytes(REALstring s, CFStringEncoding encoding) {
  StringLockGuard lock(s);
  StringContents contents = REALGetStringContents(s);
  // CoreFoundation never sees a null pointer with a count, nor a negative
  // count: such a view reads as empty.
  static const UInt8 kEmpty[1] = {0};
  const UInt8 *bytes = static_cast<const UInt8 *>(contents.bytes);
  CFIndex count = static_cast<CFIndex>(contents.count);
  if (bytes == nullptr || count < 0) {
    bytes = kEmpty;
    count = 0;
  }
  if (encoding == kUTF16Encoding) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar *>(bytes), count / 2);
  }
  // Unmarked UTF-32 would be read as big-endian; the host's is in machine order.
  if (encoding == kUTF32Encoding) encoding = kMachineUTF32Encoding;
  return CFStringCreateWithBytes(nullptr, bytes, count, encoding, true);
}

}  // namespace

CFStringRef RBString2CFString(REALstring s) {
  if (s == nullptr) return nullptr;
  uint32_t encoding = REALGetStringEncoding(s);
  if (encoding == kUnknownEncoding) return FromBytes(s, kMacRomanEncoding);
  if (HostVersion() >= kHostVersion2012) {
    if (CFStringRef converted = REALCopyStringCFString(s)) return converted;
  }
  if (CFStringRef converted = REALGetStringCFString(s)) return converted;
  return FromBytes(s, encoding);
}
