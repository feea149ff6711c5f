// A bundle directory built in a temporary folder for a test, removed when the
// test is done: application layout, info dictionary, PkgInfo, resources.
#ifndef KQZ_TESTS_PLUGIN_SUPPORT_BUNDLE_TREE_H
#define KQZ_TESTS_PLUGIN_SUPPORT_BUNDLE_TREE_H

#include <filesystem>
#include <optional>
#include <string>

struct BundleTreeOptions {
  std::string name = "Probe";          // the folder is <name>.app
  std::string identifier;              // empty: a unique one per tree
  std::string version = "1.2.3";       // CFBundleVersion
  std::optional<std::string> pkgInfo;  // the 8 bytes of PkgInfo (type, creator); none: no file
};

class BundleTree {
 public:
  explicit BundleTree(const BundleTreeOptions &options = {});
  BundleTree(const BundleTree &) = delete;
  BundleTree &operator=(const BundleTree &) = delete;
  ~BundleTree();

  const std::filesystem::path &path() const { return bundle_; }
  const std::string &identifier() const { return identifier_; }
  // The folder holding the bundle (for the bundles of a directory).
  const std::filesystem::path &parent() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path bundle_;
  std::string identifier_;
};

#endif
