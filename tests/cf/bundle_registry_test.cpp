// Bundle creation and the set of live bundles: one bundle per standardized
// URL while it lives, retain counts, the main bundle, all bundles, lookup by
// identifier and bundles from a directory.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::NewDirectoryUrl;
using bundle_test::NewString;
using bundle_test::PathOf;
using bundle_test::TempTree;
using bundle_test::TextOf;

TEST(BundleCreateTest, SameStandardizedUrlGivesTheLiveBundle) {
  TempTree tree;
  tree.Write("A.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.a"}}));
  Held<CFBundleRef> first(CreateBundleAt(tree.Path("A.bundle")));
  ASSERT_TRUE(first);
  EXPECT_EQ(CFGetRetainCount(first.get()), 1);
  const std::string spellings[] = {tree.Path("A.bundle/"), tree.Path("./A.bundle"),
                                   tree.Path("A.bundle/x/.."), tree.root() + "//A.bundle"};
  for (const std::string &spelling : spellings) {
    Held<CFBundleRef> again(CreateBundleAt(spelling));
    EXPECT_EQ(again.get(), first.get()) << spelling;
    EXPECT_EQ(CFGetRetainCount(first.get()), 2) << spelling;
  }
  EXPECT_EQ(CFGetRetainCount(first.get()), 1);
  // A file URL not marked as a directory names the same bundle.
  Held<CFStringRef> path(NewString(tree.Path("A.bundle")));
  Held<CFURLRef> fileUrl(
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.get(), kCFURLPOSIXPathStyle, false));
  Held<CFBundleRef> viaFileUrl(CFBundleCreate(nullptr, fileUrl.get()));
  EXPECT_EQ(viaFileUrl.get(), first.get());
  // URL text keeps its dot segments and repeated slashes until the bundle
  // standardizes the path, each time the same URL is asked again too.
  const std::string text = "file://" + tree.root() + "//x/../A.bundle/./";
  Held<CFStringRef> textString(NewString(text));
  Held<CFURLRef> textUrl(CFURLCreateWithString(nullptr, textString.get(), nullptr));
  ASSERT_TRUE(textUrl);
  for (int ask = 0; ask < 2; ++ask) {
    Held<CFBundleRef> viaText(CFBundleCreate(nullptr, textUrl.get()));
    EXPECT_EQ(viaText.get(), first.get()) << "ask " << ask;
  }
}

TEST(BundleCreateTest, BundleIsReadAfreshOnceTheLastOneDied) {
  TempTree tree;
  tree.Write("B.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.old"}}));
  const long liveBefore = CFStandInLiveObjectCount();
  {
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(TextOf(CFBundleGetIdentifier(bundle.get())), "org.kqz.old");
  }
  EXPECT_EQ(CFStandInLiveObjectCount(), liveBefore);  // the bundle and all it held are gone
  tree.Write("B.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.new"}}));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(TextOf(CFBundleGetIdentifier(bundle.get())), "org.kqz.new");
}

TEST(BundleCreateTest, LiveBundleIsHandedOutWithoutAskingTheDisk) {
  TempTree tree;
  tree.Write("L.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.first"}}));
  Held<CFBundleRef> first(CreateBundleAt(tree.Path("L.bundle")));
  ASSERT_TRUE(first);
  // Neither a changed info file nor a vanished folder is seen while it lives.
  tree.Write("L.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.second"}}));
  Held<CFBundleRef> changed(CreateBundleAt(tree.Path("L.bundle")));
  EXPECT_EQ(changed.get(), first.get());
  EXPECT_EQ(TextOf(CFBundleGetIdentifier(changed.get())), "org.kqz.first");
  std::filesystem::remove_all(tree.Path("L.bundle"));
  Held<CFBundleRef> gone(CreateBundleAt(tree.Path("L.bundle")));
  EXPECT_EQ(gone.get(), first.get());
}

TEST(BundleCreateTest, CopyResultsAreOwnedAndGetResultsAreNot) {
  TempTree tree;
  tree.Write("C.app/Contents/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.c"}}));
  tree.Write("C.app/Contents/Resources/Localizable.strings", "\"k\" = \"v\";");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("C.app")));
  ASSERT_TRUE(bundle);
  using CopyUrl = CFURLRef (*)(CFBundleRef);
  const CopyUrl copies[] = {
      CFBundleCopyBundleURL,           CFBundleCopyResourcesDirectoryURL,    CFBundleCopyPrivateFrameworksURL,
      CFBundleCopySharedFrameworksURL, CFBundleCopySupportFilesDirectoryURL, CFBundleCopyBuiltInPlugInsURL,
      CFBundleCopySharedSupportURL};
  for (CopyUrl copy : copies) {
    CFURLRef url = copy(bundle.get());
    ASSERT_NE(url, nullptr);
    const CFIndex count = CFGetRetainCount(url);
    CFURLRef second = copy(bundle.get());
    // Each copy adds one retain the caller owns, whether or not it is a new object.
    EXPECT_EQ(second == url ? CFGetRetainCount(url) : CFGetRetainCount(second),
              second == url ? count + 1 : 1);
    CFRelease(second);
    CFRelease(url);
  }
  CFStringRef value = CFBundleCopyLocalizedString(bundle.get(), CFSTR("k"), nullptr, nullptr);
  const CFIndex held = CFGetRetainCount(value);
  CFStringRef again = CFBundleCopyLocalizedString(bundle.get(), CFSTR("k"), nullptr, nullptr);
  EXPECT_EQ(CFGetRetainCount(value), again == value ? held + 1 : held);
  CFRelease(again);
  CFRelease(value);
  const CFIndex bundleCount = CFGetRetainCount(bundle.get());
  EXPECT_NE(CFBundleGetIdentifier(bundle.get()), nullptr);
  EXPECT_NE(CFBundleGetInfoDictionary(bundle.get()), nullptr);
  EXPECT_EQ(CFGetRetainCount(bundle.get()), bundleCount);
}

TEST(BundleCreateTest, NullUnlessTheUrlNamesAnExistingDirectory) {
  TempTree tree;
  tree.Write("file.bundle", "a file, not a directory");
  const std::string paths[] = {tree.Path("missing.bundle"), tree.Path("file.bundle"),
                               tree.Path("file.bundle/x")};
  for (const std::string &path : paths) EXPECT_EQ(CreateBundleAt(path), nullptr) << path;
  EXPECT_EQ(CFBundleCreate(nullptr, nullptr), nullptr);
  // Something that is not a URL at all.
  EXPECT_EQ(CFBundleCreate(nullptr, reinterpret_cast<CFURLRef>(CFSTR("/tmp"))), nullptr);
  Held<CFURLRef> web(
      CFURLCreateWithString(kCFAllocatorDefault, CFSTR("http://example.com/x.bundle"), nullptr));
  EXPECT_EQ(CFBundleCreate(nullptr, web.get()), nullptr);
}

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path(buffer, size_t(length > 0 ? length : 0));
  return path.substr(0, path.rfind('/'));
}

TEST(BundleSetTest, MainBundleIsTheExecutablesDirectoryAndStaysTheSame) {
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(CFBundleGetMainBundle(), main);
  Held<CFURLRef> url(CFBundleCopyBundleURL(main));
  EXPECT_EQ(PathOf(url.get()), ExecutableDirectory());
}

TEST(BundleSetTest, AllBundlesHoldsTheMainBundleAndEveryLiveOne) {
  TempTree tree;
  tree.Write("One.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.set.one"}}));
  tree.Write("Two.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.set.two"}}));
  Held<CFBundleRef> one(CreateBundleAt(tree.Path("One.bundle")));
  Held<CFBundleRef> two(CreateBundleAt(tree.Path("Two.bundle")));
  CFArrayRef all = CFBundleGetAllBundles();
  ASSERT_NE(all, nullptr);
  const CFRange range = CFRangeMake(0, CFArrayGetCount(all));
  EXPECT_EQ(CFArrayGetValueAtIndex(all, 0), CFBundleGetMainBundle());
  EXPECT_TRUE(CFArrayContainsValue(all, range, one.get()));
  EXPECT_TRUE(CFArrayContainsValue(all, range, two.get()));
  for (CFIndex i = 1; i < range.length; ++i)
    EXPECT_NE(CFArrayGetValueAtIndex(all, i), CFBundleGetMainBundle());

  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.set.two")), two.get());
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.set.none")), nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(nullptr), nullptr);
}

TEST(BundleSetTest, AllBundlesLetsGoOfItsBundlesOnTheNextCall) {
  TempTree tree;
  tree.Write("Kept.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.set.kept"}}));
  CFBundleRef bundle = CreateBundleAt(tree.Path("Kept.bundle"));
  ASSERT_NE(bundle, nullptr);
  CFArrayRef all = CFBundleGetAllBundles();
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(CFArrayContainsValue(all, CFRangeMake(0, CFArrayGetCount(all)), bundle));
  CFRelease(bundle);
  // Only the last answer holds it; the next call ends that answer.
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.set.kept")), bundle);
  ASSERT_NE(CFBundleGetAllBundles(), nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.set.kept")), nullptr);
}

TEST(BundleSetTest, IdentifierLookupForgetsDeadBundles) {
  TempTree tree;
  tree.Write("Gone.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.gone"}}));
  CFBundleRef bundle = CreateBundleAt(tree.Path("Gone.bundle"));
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.gone")), bundle);
  CFRelease(bundle);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.gone")), nullptr);
}

TEST(BundleSetTest, BundlesFromDirectoryByType) {
  TempTree tree;
  for (const char *name : {"a.plugin", "b.plugin", "c.bundle", "d"})
    tree.MakeDirectory(std::string("dir/") + name);
  tree.Write("dir/e.plugin", "a file, not a bundle");
  tree.MakeDirectory("empty");
  tree.Write("plain", "file");
  struct Case {
    std::string directory;
    const char *type;
    long count;  // -1: null
  };
  const Case cases[] = {
      {tree.Path("dir"), "plugin", 2},   {tree.Path("dir"), "bundle", 1},
      {tree.Path("dir"), nullptr, 4},    {tree.Path("dir"), "app", 0},
      {tree.Path("empty"), nullptr, 0},  {tree.Path("missing"), nullptr, -1},
      {tree.Path("plain"), nullptr, -1},
  };
  for (const Case &c : cases) {
    Held<CFURLRef> url(NewDirectoryUrl(c.directory));
    Held<CFStringRef> type(c.type != nullptr ? NewString(c.type) : nullptr);
    Held<CFArrayRef> bundles(CFBundleCreateBundlesFromDirectory(nullptr, url.get(), type.get()));
    EXPECT_EQ(bundles ? CFArrayGetCount(bundles.get()) : -1, c.count)
        << c.directory << " " << (c.type ? c.type : "-");
    for (CFIndex i = 0; bundles && i < CFArrayGetCount(bundles.get()); ++i) {
      const CFTypeRef item = CFArrayGetValueAtIndex(bundles.get(), i);
      EXPECT_EQ(CFGetTypeID(item), CFBundleGetTypeID());
      EXPECT_EQ(CFGetRetainCount(item), 1);  // only the array holds it
    }
  }
  EXPECT_EQ(CFBundleCreateBundlesFromDirectory(nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
