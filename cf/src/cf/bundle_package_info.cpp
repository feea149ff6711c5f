// Package type and creator codes: PkgInfo where the layout has one, else the
// info dictionary, else 'BNDL' and '????'.
#include <CoreFoundation/CFBundle.h>

#include "bundle_files.h"
#include "bundle_object.h"

namespace cfstandin::bundle {
namespace {

constexpr UInt32 kDefaultType = 0x424E444C;     // 'BNDL'
constexpr UInt32 kDefaultCreator = 0x3F3F3F3F;  // '????'
constexpr size_t kCodeBytes = 4;

UInt32 CodeOfBytes(const unsigned char *bytes) {
  return UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | UInt32(bytes[3]);
}

// A four-character code string (Mac Roman, as codes are); nothing otherwise.
std::optional<UInt32> CodeOfString(CFStringRef string) {
  if (string == nullptr || CFStringGetLength(string) != CFIndex(kCodeBytes)) return std::nullopt;
  unsigned char bytes[kCodeBytes] = {};
  CFIndex used = 0;
  const CFIndex converted =
      CFStringGetBytes(string, CFRangeMake(0, CFIndex(kCodeBytes)), kCFStringEncodingMacRoman, 0, false,
                       bytes, CFIndex(kCodeBytes), &used);
  if (converted != CFIndex(kCodeBytes) || used != CFIndex(kCodeBytes)) return std::nullopt;
  return CodeOfBytes(bytes);
}

void GetPackageInfo(CFBundleRef ref, UInt32 *type, UInt32 *creator) {
  UInt32 typeCode = kDefaultType;
  UInt32 creatorCode = kDefaultCreator;
  if (const Bundle *bundle = AsBundle(ref)) {
    UncountedScope quiet;
    const std::string pkgInfo = bundle->PathOf(Place::kPkgInfo);
    std::optional<std::string> bytes = pkgInfo.empty() ? std::nullopt : ReadSmallFile(pkgInfo, 4096);
    if (bytes && bytes->size() >= 2 * kCodeBytes) {
      const unsigned char *raw = reinterpret_cast<const unsigned char *>(bytes->data());
      typeCode = CodeOfBytes(raw);
      creatorCode = CodeOfBytes(raw + kCodeBytes);
    } else {
      typeCode = CodeOfString(bundle->InfoString(CFSTR("CFBundlePackageType"))).value_or(kDefaultType);
      creatorCode = CodeOfString(bundle->InfoString(CFSTR("CFBundleSignature"))).value_or(kDefaultCreator);
    }
  }
  if (type != nullptr) *type = typeCode;
  if (creator != nullptr) *creator = creatorCode;
}

}  // namespace
}  // namespace cfstandin::bundle

extern "C" {

void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32 *packageType, UInt32 *packageCreator) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::bundle::GetPackageInfo(bundle, packageType, packageCreator);
}

}  // extern "C"
