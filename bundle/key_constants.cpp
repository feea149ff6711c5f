// The standard information-dictionary keys, handed to host code as CFStringKQZ.
#include "bundle/bundle_methods.h"
#include "bundle/method_skeleton.h"

namespace {

// A constant key (+0): a null import gives nil; the wrapper retains it once.
REALobject WrapKey(CFStringRef key) noexcept {
  return ForHost([key] { return WrapResult(kGotString, key); });
}

}  // namespace

REALobject getkCFBundleInfoDictionaryVersionKey() noexcept {
  return WrapKey(kCFBundleInfoDictionaryVersionKey);
}
REALobject getkCFBundleExecutableKey() noexcept { return WrapKey(kCFBundleExecutableKey); }
REALobject getkCFBundleIdentifierKey() noexcept { return WrapKey(kCFBundleIdentifierKey); }
REALobject getkCFBundleVersionKey() noexcept { return WrapKey(kCFBundleVersionKey); }
REALobject getkCFBundleDevelopmentRegionKey() noexcept { return WrapKey(kCFBundleDevelopmentRegionKey); }
REALobject getkCFBundleNameKey() noexcept { return WrapKey(kCFBundleNameKey); }
// Not exported by CoreFoundation: the plug-in's own constant string.
REALobject getkCFBundleDisplayNameKey() noexcept {
  return ForHost([] { return WrapResult(kGotString, CFSTR("CFBundleDisplayName")); });
}
