// Bundle layouts: where each of the three layouts puts its info file, its
// resources, its executable and its standard directories.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::PathOf;
using bundle_test::TempTree;

struct LayoutCase {
  const char *name;
  const char *marker;      // a folder that selects the layout ("" for flat)
  const char *infoPlist;   // relative to the bundle
  const char *executable;  // relative to the bundle
  const char *resources;
  const char *supportFiles;
  const char *frameworks;
  const char *sharedFrameworks;
  const char *plugIns;
  const char *sharedSupport;
};

const LayoutCase kLayouts[] = {
    {"Application", "Contents", "Contents/Info.plist", "Contents/MacOS/Tool", "Contents/Resources/",
     "Contents/", "Contents/Frameworks/", "Contents/SharedFrameworks/", "Contents/PlugIns/",
     "Contents/SharedSupport/"},
    {"Framework", "Resources", "Resources/Info.plist", "Tool", "Resources/", "", "Frameworks/",
     "SharedFrameworks/", "PlugIns/", "SharedSupport/"},
    {"Flat", "", "Info.plist", "Tool", "", "", "Frameworks/", "SharedFrameworks/", "PlugIns/",
     "SharedSupport/"},
};

class BundleLayoutTest : public ::testing::TestWithParam<LayoutCase> {
 protected:
  // A bundle folder X.bundle of the case's layout, with an executable "Tool".
  std::string MakeBundle(bool withExecutable) {
    const LayoutCase &layout = GetParam();
    const std::string base = "X.bundle/";
    if (*layout.marker != '\0') tree_.MakeDirectory(base + layout.marker);
    tree_.Write(base + layout.infoPlist, bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.layout"},
                                                                 {"CFBundleExecutable", "Tool"}}));
    if (withExecutable) tree_.Write(base + layout.executable, "#!/bin/sh\n");
    return tree_.Path("X.bundle");
  }
  TempTree tree_;
};

TEST_P(BundleLayoutTest, ReadsInfoAndNamesEachDirectory) {
  const LayoutCase &layout = GetParam();
  const std::string root = MakeBundle(true);
  Held<CFBundleRef> bundle(CreateBundleAt(root));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle_test::TextOf(CFBundleGetIdentifier(bundle.get())), "org.kqz.layout");

  struct DirectoryRow {
    CFURLRef (*copy)(CFBundleRef);
    const char *expected;
  };
  const DirectoryRow rows[] = {
      {CFBundleCopyResourcesDirectoryURL, layout.resources},
      {CFBundleCopySupportFilesDirectoryURL, layout.supportFiles},
      {CFBundleCopyPrivateFrameworksURL, layout.frameworks},
      {CFBundleCopySharedFrameworksURL, layout.sharedFrameworks},
      {CFBundleCopyBuiltInPlugInsURL, layout.plugIns},
      {CFBundleCopySharedSupportURL, layout.sharedSupport},
  };
  for (const DirectoryRow &row : rows) {
    // None of these folders exists: the URL comes back all the same.
    Held<CFURLRef> url(row.copy(bundle.get()));
    ASSERT_TRUE(url) << row.expected;
    EXPECT_TRUE(CFURLHasDirectoryPath(url.get())) << row.expected;
    const std::string expected = root + "/" + row.expected;
    EXPECT_EQ(PathOf(url.get()).value_or("") + "/", expected.back() == '/' ? expected : expected + "/")
        << row.expected;
  }
  Held<CFURLRef> executable(CFBundleCopyExecutableURL(bundle.get()));
  EXPECT_EQ(PathOf(executable.get()), root + "/" + layout.executable);
  Held<CFURLRef> bundleUrl(CFBundleCopyBundleURL(bundle.get()));
  EXPECT_EQ(PathOf(bundleUrl.get()), root);

  CFURLRef infoUrl = static_cast<CFURLRef>(
      CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), CFSTR("CFBundleInfoPlistURL")));
  EXPECT_EQ(PathOf(infoUrl), root + "/" + layout.infoPlist);
}

TEST_P(BundleLayoutTest, ExecutableUrlIsNullWithoutTheFile) {
  Held<CFBundleRef> bundle(CreateBundleAt(MakeBundle(false)));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(CFBundleCopyExecutableURL(bundle.get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BundleLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase> &info) { return info.param.name; });

TEST(BundleExecutableTest, FallsBackToFolderNameAndRefusesNamesThatLeaveTheBundle) {
  struct Case {
    const char *executableKey;  // null: no CFBundleExecutable
    bool found;
  };
  const Case cases[] = {{nullptr, true}, {"../../outside", false}, {"../MacOS/Tool", false}};
  for (const Case &c : cases) {
    TempTree tree;
    std::vector<std::pair<std::string, std::string>> keys;
    if (c.executableKey != nullptr) keys.push_back({"CFBundleExecutable", c.executableKey});
    tree.Write("Tool.app/Contents/Info.plist", bundle_test::InfoPlist(keys));
    tree.Write("Tool.app/Contents/MacOS/Tool", "binary");
    tree.Write("Tool.app/outside", "not the executable");
    tree.Write("outside", "not part of the bundle");
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("Tool.app")));
    ASSERT_TRUE(bundle);
    Held<CFURLRef> url(CFBundleCopyExecutableURL(bundle.get()));
    EXPECT_EQ(static_cast<bool>(url), c.found) << (c.executableKey ? c.executableKey : "(none)");
  }
}

}  // namespace
