// Bundle creation watched from inside CoreFoundation: this binary is linked
// with CFBundleCreate wrapped, so a test sees the host's state at the moment
// the plug-in asks for the bundle.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "plugin/plugin_main.h"
#include "support/bundle_tree.h"

extern "C" CFBundleRef __real_CFBundleCreate(CFAllocatorRef allocator, CFURLRef url);

namespace {

std::function<void(CFURLRef)> gAtBundleCreate;

}  // namespace

extern "C" CFBundleRef __wrap_CFBundleCreate(CFAllocatorRef allocator, CFURLRef url) {
  if (gAtBundleCreate) gAtBundleCreate(url);
  return __real_CFBundleCreate(allocator, url);
}

namespace {

using hostsim::HostConfig;

struct PathCase {
  const char *label;
  HostConfig config;
  bool directoryURL;  // the URL CFBundleCreate gets is marked as a directory
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << c.label; }

class FolderItemPathAtCreation : public ::testing::TestWithParam<PathCase> {
 protected:
  void TearDown() override { gAtBundleCreate = nullptr; }
};

// The FolderItem's path string is given back before the bundle is made: at
// that moment the plug-in holds no lock on any host string. A native path
// makes a URL not marked as a directory; URL text keeps its trailing slash.
TEST_P(FolderItemPathAtCreation, IsUnlockedBeforeTheBundleIsMade) {
  BundleTree tree;
  hostsim::Host host(GetParam().config);
  hostsim::LoadResult loaded = host.loadEntry(REALPluginMain);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  hostsim::Object folder = host.newFolderItem(tree.path().string());
  std::vector<std::string> lockedAtCreate;
  int creations = 0;
  bool directoryURL = false;
  gAtBundleCreate = [&](CFURLRef url) {
    ++creations;
    directoryURL = CFURLHasDirectoryPath(url);
    for (const hostsim::StringLeak &s : host.audit().stringsLockedByPlugin) lockedAtCreate.push_back(s.bytes);
  };

  hostsim::CallResult made = host.callGlobal("CreateBundleKQZ", {folder});

  EXPECT_TRUE(made.object) << made.error;
  ASSERT_EQ(creations, 1);
  EXPECT_TRUE(lockedAtCreate.empty()) << ::testing::PrintToString(lockedAtCreate);
  EXPECT_EQ(directoryURL, GetParam().directoryURL);
  EXPECT_GE(host.callCount("REALUnlockString"), 1) << "the path string was handed to the plug-in";
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, FolderItemPathAtCreation,
    ::testing::Values(PathCase{"NativePath", HostConfig{}.withVersion(2015.0), false},
                      PathCase{"URLPath", HostConfig{}.withVersion(2011.0), true},
                      PathCase{"BytePath",
                               HostConfig{}.withVersion(2015.0).answersNull("REALGetStringCFString"), false}),
    [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.label); });

}  // namespace
