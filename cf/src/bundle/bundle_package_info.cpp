// Package type and creator codes: the first PkgInfo file there is, else the
// info dictionary's codes, else defaults that depend on what the folder looks
// like.
#include <CoreFoundation/CFBundle.h>

#include "bundle/bundle_executable.h"
#include "bundle/bundle_files.h"
#include "bundle/bundle_object.h"

namespace cfstandin::bundle {
namespace {

constexpr UInt32 kDefaultType = 0x424E444C;     // 'BNDL'
constexpr UInt32 kDefaultCreator = 0x3F3F3F3F;  // '????'
constexpr size_t kCodeBytes = 4;
// Looked for in this order whatever the layout; the first that can be read
// decides, even when it is too short to use.
constexpr const char *kPkgInfoFiles[] = {"Contents/PkgInfo", "Support Files/PkgInfo", "PkgInfo"};

struct ExtensionType {
  const char *extension;
  UInt32 type;
};

constexpr ExtensionType kTypesByExtension[] = {
    {"app", 0x4150504C},  // 'APPL'
    {"debug", 0x4150504C},   {"profile", 0x4150504C},
    {"service", 0x4150504C}, {"framework", 0x464D574B},  // 'FMWK'
};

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

// The eight bytes of the first readable PkgInfo; nothing when there is none
// or it is shorter. Only those bytes are read, however long the file.
std::optional<std::string> PkgInfoBytes(const Bundle &bundle) {
  for (const char *file : kPkgInfoFiles) {
    std::optional<std::string> bytes = ReadFilePrefix(JoinPath(bundle.path(), file), 2 * kCodeBytes);
    if (!bytes) continue;
    if (bytes->size() < 2 * kCodeBytes) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

UInt32 TypeOfExtension(const std::string &path) {
  const std::string folder = path.substr(path.rfind('/') + 1);
  const size_t dot = folder.rfind('.');
  if (dot != std::string::npos) {
    for (const ExtensionType &row : kTypesByExtension) {
      if (folder.compare(dot + 1, std::string::npos, row.extension) == 0) return row.type;
    }
  }
  return kDefaultType;
}

// Not flat; a top-level Resources folder alone is not enough without an info
// file with keys or an executable.
bool LooksLikeBundle(const Bundle &bundle) {
  switch (bundle.layout()) {
    case Layout::kFlat:
      return false;
    case Layout::kResources:
      return bundle.hasInfo() || FindExecutable(bundle).has_value();
    default:
      return true;
  }
}

void GetPackageInfo(CFBundleRef ref, UInt32 *type, UInt32 *creator) {
  UInt32 typeCode = kDefaultType;
  UInt32 creatorCode = kDefaultCreator;
  if (const Bundle *bundle = AsBundle(ref)) {
    UncountedScope quiet;
    if (std::optional<std::string> bytes = PkgInfoBytes(*bundle)) {
      const unsigned char *raw = reinterpret_cast<const unsigned char *>(bytes->data());
      typeCode = CodeOfBytes(raw);
      creatorCode = CodeOfBytes(raw + kCodeBytes);
    } else {
      const std::optional<UInt32> keyType = CodeOfString(bundle->InfoString(CFSTR("CFBundlePackageType")));
      const std::optional<UInt32> keyCreator = CodeOfString(bundle->InfoString(CFSTR("CFBundleSignature")));
      creatorCode = keyCreator.value_or(kDefaultCreator);
      if (keyType) {
        typeCode = *keyType;
      } else if (keyCreator || LooksLikeBundle(*bundle)) {
        typeCode = TypeOfExtension(bundle->path());
      }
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
