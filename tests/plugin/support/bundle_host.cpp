// Steps shared by the bundle scenarios (see bundle_host.h).
#include "support/bundle_host.h"

#include <vector>

// Loads the plug-in into the simulated host on construction and gives scenarios the objects they
// pass in. Bundles come from the plug-in's own global method, wrappers straight from the host. The
// load result is stored without a check, so a scenario looks at loaded() before it makes anything.
BundleHost::BundleHost(hostsim::HostConfig config) : host_(std::move(config)) {
  loaded_ = host_.load(KQZ_PLUGIN_PATH);
}

hostsim::Object BundleHost::makeBundle(const BundleTree &tree) {
  hostsim::Object folder = host_.newFolderItem(tree.path().string());
  return host_.callGlobal("CreateBundleKQZ", {folder}).object;
}

hostsim::Object BundleHost::wrap(const char *className, CFTypeRef ref) {
  return host_.newWrapper(className, ref);
}

hostsim::Object BundleHost::wrapString(const char *text) {
  CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
  hostsim::Object object = wrap("CFStringKQZ", string);
  // The wrapper holds its own retain, so the reference from the create call is given up here;
  // otherwise the string would outlive its wrapper.
  CFRelease(string);
  return object;
}

std::string TextOf(CFStringRef string) {
  if (string == nullptr) return "<null>";
  // The maximum size leaves out the terminating zero, hence one byte more.
  std::vector<char> buffer(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string),
                                                                                 kCFStringEncodingUTF8)) +
                           1);
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
    return "<unconvertible>";
  return buffer.data();
}

std::string URLTextOf(CFURLRef url) { return url == nullptr ? "<null>" : TextOf(CFURLGetString(url)); }
