// The questions a CFBundleKQZ answers about its bundle: where it and its
// directories lie, its identifier, version, region, strings, dictionaries,
// package codes and resource URLs.
#include <cstdint>

#include "bridge/build_string.h"
#include "bundle/bundle_methods.h"
#include "bundle/method_skeleton.h"
#include "platform/host_encodings.h"

namespace {

constexpr uint32_t kTopBitOfEachByte = 0x80808080;

enum class PackageCode { type, creator };

// One of the bundle's four-character codes as a host string, its bytes in
// reading order (most significant first), ASCII when it can be.
REALstring PackageCodeString(REALobject self, PackageCode which) noexcept {
  UInt32 code = 0;
  const bool haveBundle = ForHost([&] {
    auto bundle = GetCFObjectRefAs<CFBundleRef>(self);
    if (bundle == nullptr) return false;
    UInt32 type = 0;
    UInt32 creator = 0;
    CFBundleGetPackageInfo(bundle, &type, &creator);
    code = which == PackageCode::type ? type : creator;
    return true;
  });
  if (!haveBundle) return nullptr;
  const unsigned char bytes[4] = {static_cast<unsigned char>(code >> 24),
                                  static_cast<unsigned char>(code >> 16),
                                  static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
  const uint32_t encoding = (code & kTopBitOfEachByte) == 0 ? kASCIIEncoding : kMacRomanEncoding;
  return REALBuildUnicodeString(bytes, sizeof bytes, encoding);
}

// The framework returns a table value as stored: a plural rule of a
// .stringsdict is a dictionary, and a .strings file may hold arrays or data.
// Host code is promised a string, so such an entry is answered as a missing
// key is: the value, or the key when the value is nil or empty.
CFTypeRef MissingKeyAnswer(CFStringRef key, CFStringRef value) {
  return value != nullptr && CFStringGetLength(value) > 0 ? value : key;
}

REALobject LocalizedString(REALobject self, REALobject key, REALobject value, REALobject tableName) noexcept {
  return ForHost([&]() -> REALobject {
    auto bundle = GetCFObjectRefAs<CFBundleRef>(self);
    if (bundle == nullptr) return nullptr;
    auto keyString = GetCFObjectRefAs<CFStringRef>(key);
    auto valueString = GetCFObjectRefAs<CFStringRef>(value);
    return WrapResult(
        kCopiedString,
        CFBundleCopyLocalizedString(bundle, keyString, valueString, GetCFObjectRefAs<CFStringRef>(tableName)),
        [&] { return MissingKeyAnswer(keyString, valueString); });
  });
}

}  // namespace

REALobject bundleURL(REALobject self) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopyBundleURL);
}
REALobject bundleID(REALobject self) noexcept { return BundleQuery(kGotString, self, CFBundleGetIdentifier); }
REALobject bundleDevRegion(REALobject self) noexcept {
  return BundleQuery(kGotString, self, CFBundleGetDevelopmentRegion);
}
REALobject bundleResourceDirectory(REALobject self) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopyResourcesDirectoryURL);
}
REALobject bundlePrivateFramework(REALobject self) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopyPrivateFrameworksURL);
}
REALobject bundleSharedFramework(REALobject self) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopySharedFrameworksURL);
}
REALobject SupportFilesDirectoryURL(REALobject self) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopySupportFilesDirectoryURL);
}
REALobject BuiltInPlugInsURL(REALobject self) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopyBuiltInPlugInsURL);
}
REALobject ExecutableURL(REALobject self) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopyExecutableURL);
}
REALobject getCFBundleCopySharedSupportURL(REALobject self) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopySharedSupportURL);
}

// The overloads lack trailing parameters, which go to CoreFoundation as NULL.
REALobject getCFBundleCopyLocalizedString2(REALobject self, REALobject key) noexcept {
  return LocalizedString(self, key, kAbsentArgument, kAbsentArgument);
}
REALobject getCFBundleCopyLocalizedString3(REALobject self, REALobject key, REALobject value) noexcept {
  return LocalizedString(self, key, value, kAbsentArgument);
}
REALobject getCFBundleCopyLocalizedString4(REALobject self, REALobject key, REALobject value,
                                           REALobject tableName) noexcept {
  return LocalizedString(self, key, value, tableName);
}

REALobject GetInfoDictionary(REALobject self) noexcept {
  return BundleQuery(kGotDictionary, self, CFBundleGetInfoDictionary);
}
REALobject GetLocalInfoDictionary(REALobject self) noexcept {
  return BundleQuery(kGotDictionary, self, CFBundleGetLocalInfoDictionary);
}

REALobject getCFBundleCopyResourceURLForLocalization(REALobject self, REALobject resourceName,
                                                     REALobject resourceType, REALobject subDirName,
                                                     REALobject localizationName) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopyResourceURLForLocalization, resourceName, resourceType,
                     subDirName, localizationName);
}
REALobject getCFBundleCopyResourceURLsOfTypeForLocalization(REALobject self, REALobject resourceType,
                                                            REALobject subDirName,
                                                            REALobject localizationName) noexcept {
  return BundleQuery(kCopiedArray, self, CFBundleCopyResourceURLsOfTypeForLocalization, resourceType,
                     subDirName, localizationName);
}
REALobject getCFBundleCopyResourceURL(REALobject self, REALobject resourceName, REALobject resourceType,
                                      REALobject subDirName) noexcept {
  return BundleQuery(kCopiedURL, self, CFBundleCopyResourceURL, resourceName, resourceType, subDirName);
}
REALobject getCFBundleCopyResourceURLsOfType(REALobject self, REALobject resourceType,
                                             REALobject subDirName) noexcept {
  return BundleQuery(kCopiedArray, self, CFBundleCopyResourceURLsOfType, resourceType, subDirName);
}

int64_t bundleVersion(REALobject self) noexcept {
  return ForHost([&]() -> int64_t {
    auto bundle = GetCFObjectRefAs<CFBundleRef>(self);
    if (bundle == nullptr) return 0;
    // Zero-extended: a version with its top bit set stays positive.
    return static_cast<int64_t>(static_cast<uint64_t>(CFBundleGetVersionNumber(bundle)));
  });
}

REALstring GetPackageInfoC(REALobject self) noexcept { return PackageCodeString(self, PackageCode::creator); }
REALstring GetPackageInfoT(REALobject self) noexcept { return PackageCodeString(self, PackageCode::type); }
