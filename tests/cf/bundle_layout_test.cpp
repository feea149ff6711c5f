// Bundle layouts: where each layout puts its info file, its resources, its
// executable and its standard directories, and the form of their URLs.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
  const char *folder = "X.bundle";
};

const LayoutCase kLayouts[] = {
    {"Application", "Contents", "Contents/Info.plist", "Contents/MacOS/Tool", "Contents/Resources/",
     "Contents/", "Contents/Frameworks/", "Contents/SharedFrameworks/", "Contents/PlugIns/",
     "Contents/SharedSupport/"},
    {"Framework", "Resources", "Resources/Info.plist", "Tool", "Resources/", "", "Frameworks/",
     "SharedFrameworks/", "PlugIns/", "SharedSupport/"},
    {"Flat", "", "Info.plist", "MacOS/Tool", "", "", "Frameworks/", "SharedFrameworks/", "PlugIns/",
     "SharedSupport/"},
    {"OldSupportFiles", "Support Files", "Support Files/Info.plist", "Support Files/Executables/MacOS/Tool",
     "Support Files/Resources/", "Support Files/", "Support Files/Frameworks/",
     "Support Files/SharedFrameworks/", "Support Files/PlugIns/", "Support Files/SharedSupport/"},
    // Any other bundle with both folders looks for Contents first.
    {"BundleWithBothFolders", "Resources", "Contents/Info.plist", "Contents/MacOS/Tool",
     "Contents/Resources/", "Contents/", "Contents/Frameworks/", "Contents/SharedFrameworks/",
     "Contents/PlugIns/", "Contents/SharedSupport/"},
    // A framework with both folders is a framework, not an application.
    {"FrameworkWithContents", "Contents", "Resources/Info.plist", "Tool", "Resources/", "", "Frameworks/",
     "SharedFrameworks/", "PlugIns/", "SharedSupport/", "X.framework"},
};

class BundleLayoutTest : public ::testing::TestWithParam<LayoutCase> {
 protected:
  // A bundle folder X.bundle of the case's layout, with an executable "Tool".
  std::string MakeBundle(bool withExecutable) {
    const LayoutCase &layout = GetParam();
    const std::string base = std::string(layout.folder) + "/";
    if (*layout.marker != '\0') tree_.MakeDirectory(base + layout.marker);
    tree_.Write(base + layout.infoPlist, bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.layout"},
                                                                 {"CFBundleExecutable", "Tool"}}));
    if (withExecutable) tree_.Write(base + layout.executable, "#!/bin/sh\n");
    return tree_.Path(layout.folder);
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
    // As the framework gives them: relative to the bundle URL, or that URL itself.
    Held<CFURLRef> bundleUrl(CFBundleCopyBundleURL(bundle.get()));
    if (*row.expected == '\0') {
      EXPECT_TRUE(CFEqual(url.get(), bundleUrl.get()));
    } else {
      std::string relative = row.expected;
      if (relative.compare(0, 14, "Support Files/") == 0) relative.replace(7, 1, "%20");
      EXPECT_EQ(bundle_test::TextOf(CFURLGetString(url.get())), relative);
      EXPECT_TRUE(CFEqual(CFURLGetBaseURL(url.get()), bundleUrl.get())) << row.expected;
    }
  }
  // The first answer is relative to the executable's folder, the next ones absolute.
  Held<CFURLRef> executable(CFBundleCopyExecutableURL(bundle.get()));
  EXPECT_EQ(PathOf(executable.get()), root + "/" + layout.executable);
  EXPECT_EQ(bundle_test::TextOf(CFURLGetString(executable.get())), "Tool");
  Held<CFURLRef> again(CFBundleCopyExecutableURL(bundle.get()));
  EXPECT_EQ(PathOf(again.get()), root + "/" + layout.executable);
  EXPECT_EQ(CFURLGetBaseURL(again.get()), nullptr);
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

struct ExecutableCase {
  const char *name;
  std::vector<std::pair<std::string, std::string>> keys;
  std::vector<const char *> files;  // made in Tool.app
  const char *expected;             // relative to Tool.app, or absolute; null: none
};

const ExecutableCase kExecutables[] = {
    {"MacOSFirst", {}, {"Contents/MacOS/Tool", "Contents/Tool", "Tool"}, "Contents/MacOS/Tool"},
    {"ThenContents", {}, {"Contents/Tool", "Tool"}, "Contents/Tool"},
    {"ThenTheTop", {}, {"Tool"}, "Tool"},
    {"NSExecutableWithoutTheKey",
     {{"NSExecutable", "Other"}},
     {"Contents/MacOS/Other"},
     "Contents/MacOS/Other"},
    {"EmptyKeyHidesNSExecutable",
     {{"CFBundleExecutable", ""}, {"NSExecutable", "Other"}},
     {"Contents/MacOS/Other", "Contents/MacOS/Tool"},
     "Contents/MacOS/Tool"},
    {"SubfolderInside",
     {{"CFBundleExecutable", "bin/tool"}},
     {"Contents/MacOS/bin/tool"},
     "Contents/MacOS/bin/tool"},
    // A directory of that name counts.
    {"DirectoryCounts", {}, {"Contents/MacOS/Tool/inside"}, "Contents/MacOS/Tool"},
    // The name is taken relative to each folder, as the framework takes it:
    // ".." leads where it leads, an absolute name is used as it stands.
    {"UpAndOut", {{"CFBundleExecutable", "../../outside"}}, {}, "../outside"},
    {"UpAndBackIn",
     {{"CFBundleExecutable", "../MacOS/Tool"}},
     {"Contents/MacOS/Tool"},
     "Contents/MacOS/Tool"},
    {"Absolute", {{"CFBundleExecutable", "/bin/sh"}}, {}, "/bin/sh"},
    {"UpToNothing", {{"CFBundleExecutable", "../../../missing"}}, {}, nullptr},
    {"Missing", {}, {}, nullptr},
};

class BundleExecutableTest : public ::testing::TestWithParam<ExecutableCase> {};

TEST_P(BundleExecutableTest, FindsTheFirstPlaceOfTheName) {
  const ExecutableCase &c = GetParam();
  TempTree tree;
  tree.Write("Tool.app/Contents/Info.plist", bundle_test::InfoPlist(c.keys));
  for (const char *file : c.files) tree.Write(std::string("Tool.app/") + file, "binary");
  tree.Write("outside", "not part of the bundle");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("Tool.app")));
  ASSERT_TRUE(bundle);
  Held<CFURLRef> url(CFBundleCopyExecutableURL(bundle.get()));
  if (c.expected == nullptr) {
    EXPECT_EQ(url.get(), nullptr);
  } else {
    const std::string expected =
        c.expected[0] == '/' ? c.expected : tree.Path(std::string("Tool.app/") + c.expected);
    EXPECT_EQ(PathOf(url.get()), std::filesystem::path(expected).lexically_normal().string());
  }
}

INSTANTIATE_TEST_SUITE_P(Names, BundleExecutableTest, ::testing::ValuesIn(kExecutables),
                         [](const ::testing::TestParamInfo<ExecutableCase> &info) {
                           return info.param.name;
                         });

// Children named in another case count (this file system tells the cases
// apart); the first choice found wins wherever it comes in the listing.
struct SpellingCase {
  const char *name;
  const char *folder;
  std::vector<const char *> directories;
  std::vector<const char *> files;
  const char *link;       // a symbolic link to a folder of the bundle; null: none
  const char *resources;  // the resources directory's URL relative to the bundle; "" for flat
};

const SpellingCase kSpellings[] = {
    {"ContentsInLowerCaseBeforeResources",
     "X.bundle",
     {"contents", "Resources"},
     {},
     nullptr,
     "Contents/Resources/"},
    {"ResourcesInLowerCaseBeforeContents",
     "X.framework",
     {"resources", "Contents"},
     {},
     nullptr,
     "Resources/"},
    {"SupportFilesInCapitals", "X.bundle", {"SUPPORT FILES"}, {}, nullptr, "Support%20Files/Resources/"},
    {"FileOfTheNameDoesNotCount", "X.bundle", {"resources"}, {"contents"}, nullptr, "Resources/"},
    {"OnlyFilesIsFlat", "X.bundle", {"Other"}, {"CONTENTS", "Resources"}, nullptr, ""},
    {"LinkCounts", "X.bundle", {"Other", "Resources"}, {}, "contents", "Contents/Resources/"},
};

class BundleLayoutSpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(BundleLayoutSpellingTest, ChildrenCountInAnyCase) {
  const SpellingCase &c = GetParam();
  TempTree tree;
  const std::string base = std::string(c.folder) + "/";
  for (const char *directory : c.directories) tree.MakeDirectory(base + directory);
  for (const char *file : c.files) tree.Write(base + file, "not a folder");
  if (c.link != nullptr) std::filesystem::create_directory_symlink("Other", tree.Path(base + c.link));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path(c.folder)));
  ASSERT_TRUE(bundle);
  Held<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle.get()));
  ASSERT_TRUE(resources);
  Held<CFURLRef> bundleUrl(CFBundleCopyBundleURL(bundle.get()));
  if (*c.resources == '\0') {
    EXPECT_TRUE(CFEqual(resources.get(), bundleUrl.get()));
  } else {
    EXPECT_EQ(bundle_test::TextOf(CFURLGetString(resources.get())), c.resources);
  }
}

INSTANTIATE_TEST_SUITE_P(Spellings, BundleLayoutSpellingTest, ::testing::ValuesIn(kSpellings),
                         [](const ::testing::TestParamInfo<SpellingCase> &info) { return info.param.name; });

// A file system whose listings name no kind (some network volumes): the
// layout's listing counts only the kinds it names, while a resource's kind is
// asked of the file itself, links followed, as the framework asks.
class UnknownEntryKindsTest : public ::testing::Test {
 protected:
  void TearDown() override { CFStandInSetDirectoryKindsUnknown(false); }

  // The resources directory's URL relative to the bundle ("" for the bundle
  // itself) of a bundle made with kinds named or not.
  static std::string ResourcesOf(const std::string &path, bool kindsUnknown) {
    CFStandInSetDirectoryKindsUnknown(kindsUnknown);
    Held<CFBundleRef> bundle(CreateBundleAt(path));
    CFStandInSetDirectoryKindsUnknown(false);
    if (!bundle) return "no bundle";
    Held<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle.get()));
    Held<CFURLRef> bundleUrl(CFBundleCopyBundleURL(bundle.get()));
    if (CFEqual(resources.get(), bundleUrl.get())) return "";
    return bundle_test::TextOf(CFURLGetString(resources.get())).value_or("?");
  }
};

TEST_F(UnknownEntryKindsTest, LayoutCountsOnlyTheKindsTheListingNames) {
  TempTree tree;
  tree.MakeDirectory("X.bundle/contents");
  tree.MakeDirectory("Y.framework/resources");
  tree.MakeDirectory("Z.bundle/Resources");
  EXPECT_EQ(ResourcesOf(tree.Path("X.bundle"), false), "Contents/Resources/");
  EXPECT_EQ(ResourcesOf(tree.Path("X.bundle"), true), "");
  EXPECT_EQ(ResourcesOf(tree.Path("Y.framework"), false), "Resources/");
  EXPECT_EQ(ResourcesOf(tree.Path("Y.framework"), true), "");
  EXPECT_EQ(ResourcesOf(tree.Path("Z.bundle"), true), "");
  // The first choice in its usual spelling is found without the listing.
  tree.MakeDirectory("W.bundle/Contents");
  EXPECT_EQ(ResourcesOf(tree.Path("W.bundle"), true), "Contents/Resources/");
}

TEST_F(UnknownEntryKindsTest, AResourceOfUnknownKindIsAskedOfTheFileLinksFollowed) {
  TempTree tree;
  tree.MakeDirectory("Z.bundle/Folder");
  tree.Write("Z.bundle/File.txt", "text");
  std::filesystem::create_directory_symlink("Folder", tree.Path("Z.bundle/Linked"));
  // The resource's URL text after the bundle's, kinds named or not.
  auto urlOf = [&](const char *name, bool kindsUnknown) {
    CFStandInSetDirectoryKindsUnknown(kindsUnknown);
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("Z.bundle")));
    Held<CFStringRef> resource(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    Held<CFURLRef> url(CFBundleCopyResourceURL(bundle.get(), resource.get(), nullptr, nullptr));
    CFStandInSetDirectoryKindsUnknown(false);
    if (!url) return std::string("none");
    const std::string text = bundle_test::TextOf(CFURLGetString(url.get())).value_or("?");
    return text.substr(text.rfind("Z.bundle/") + 9);
  };
  EXPECT_EQ(urlOf("Folder", false), "Folder/");
  EXPECT_EQ(urlOf("Folder", true), "Folder/");
  // A link the listing names is not a directory; asked of the file, it is.
  EXPECT_EQ(urlOf("Linked", false), "Linked");
  EXPECT_EQ(urlOf("Linked", true), "Linked/");
  EXPECT_EQ(urlOf("File.txt", true), "File.txt");
}

}  // namespace
