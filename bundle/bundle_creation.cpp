// Bringing a bundle into host code: from a URL or a FolderItem, by
// identifier, all loaded bundles, the bundles of a directory, the main bundle.
#include "bridge/string_to_cf.h"
#include "bundle/bundle_methods.h"
#include "bundle/method_skeleton.h"
#include "frame/accessors.h"
#include "frame/held.h"
#include "frame/host_version.h"

namespace {

// Hosts from 2013.0 give a FolderItem's native path; older ones its URL text.
constexpr double kNativePathVersion = kHostVersion2013;

// A +1 URL from a FolderItem's path text, native path or URL text.
CFURLRef URLFromPath(CFStringRef path, bool nativePath) {
  if (nativePath)
    return CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
  return CFURLCreateWithString(kCFAllocatorDefault, path, nullptr);
}

// The +1 URL of a FolderItem, or null. The host string is unlocked before the
// caller goes on to make a bundle.
CFURLRef FolderItemURL(REALfolderItem file) {
  // A version that is not a number compares false: such a host reads "URLPath".
  const bool nativePath = HostVersion() >= kNativePathVersion;
  REALstring path = nullptr;
  // A failed read hands over no string, so there is nothing to unlock.
  if (!REALGetPropValueString(reinterpret_cast<REALobject>(file), nativePath ? "NativePath" : "URLPath",
                              &path))
    return nullptr;
  HeldHostString pathString(path);
  OwnedCF<CFStringRef> cfPath(RBString2CFString(pathString.get()));
  if (!cfPath) return nullptr;
  return URLFromPath(cfPath.get(), nativePath);
}

}  // namespace

void DummyConstructor(REALobject) noexcept {}

REALobject CreateBundle(REALobject url) noexcept {
  return ForHost([&]() -> REALobject {
    auto bundleURL = GetCFObjectRefAs<CFURLRef>(url);
    if (bundleURL == nullptr) return nullptr;
    return WrapResult(kCreatedBundle, CFBundleCreate(nullptr, bundleURL));
  });
}

REALobject CreateBundleFile(REALfolderItem file) noexcept {
  return ForHost([&]() -> REALobject {
    if (file == nullptr) return nullptr;
    OwnedCF<CFURLRef> fileURL(FolderItemURL(file));
    if (!fileURL) return nullptr;
    return WrapResult(kCreatedBundle, CFBundleCreate(nullptr, fileURL.get()));
  });
}

REALobject NewBundleID(REALobject id) noexcept {
  return ForHost([&]() -> REALobject {
    auto identifier = GetCFObjectRefAs<CFStringRef>(id);
    if (identifier == nullptr) return nullptr;
    return WrapResult(kGotBundle, CFBundleGetBundleWithIdentifier(identifier));
  });
}

REALobject GetAllBundles() noexcept {
  return ForHost([] { return WrapResult(kGotArray, CFBundleGetAllBundles()); });
}

REALobject CreateBundlesFromDirectory(REALobject url, REALobject type) noexcept {
  return ForHost([&]() -> REALobject {
    auto directoryURL = GetCFObjectRefAs<CFURLRef>(url);
    if (directoryURL == nullptr) return nullptr;
    // A nil type asks for bundles of any type.
    return WrapResult(kCopiedArray, CFBundleCreateBundlesFromDirectory(nullptr, directoryURL,
                                                                       GetCFObjectRefAs<CFStringRef>(type)));
  });
}

REALobject rMainBundle() noexcept {
  return ForHost([] { return WrapResult(kGotBundle, CFBundleGetMainBundle()); });
}

REALobject MainBundle(REALobject) noexcept { return rMainBundle(); }

int64_t kCFBundleGetTypeID() noexcept {
  return ForHost([] { return static_cast<int64_t>(CFBundleGetTypeID()); });
}
