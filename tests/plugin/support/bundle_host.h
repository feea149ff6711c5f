// A simulated host with a fresh copy of the plug-in loaded, and the few steps
// the bundle scenarios share: make a bundle, hand a CoreFoundation object to
// the plug-in inside a wrapper, read what came back.
#ifndef KQZ_TESTS_PLUGIN_SUPPORT_BUNDLE_HOST_H
#define KQZ_TESTS_PLUGIN_SUPPORT_BUNDLE_HOST_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "hostsim/host.h"
#include "support/bundle_tree.h"

class BundleHost {
 public:
  explicit BundleHost(hostsim::HostConfig config = {});

  hostsim::Host &operator*() { return host_; }
  hostsim::Host *operator->() { return &host_; }
  const hostsim::LoadResult &loaded() const { return loaded_; }

  // CreateBundleKQZ(file as folderitem) on the tree; nil when it fails.
  hostsim::Object makeBundle(const BundleTree &tree);
  // A wrapper of `className` as a sibling makes it, holding a retain of `ref`
  // (released by the wrapper's own destructor).
  hostsim::Object wrap(const char *className, CFTypeRef ref);
  // A CFStringKQZ holding the string `text`.
  hostsim::Object wrapString(const char *text);

  // The CoreFoundation reference a wrapper holds, typed.
  template <typename Ref>
  Ref refOf(const hostsim::Object &object) const {
    return static_cast<Ref>(const_cast<void *>(host_.cfRef(object.get())));
  }

 private:
  hostsim::Host host_;
  hostsim::LoadResult loaded_;
};

// The text of a CFString, or "<null>".
std::string TextOf(CFStringRef string);
// The URL string of a CFURL, or "<null>".
std::string URLTextOf(CFURLRef url);

#endif
