// Bundle creation and the set of live bundles: one bundle per path (or per
// identifier and folder) while it lives, retain counts, the main bundle, all bundles, lookup by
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

// The live bundle comes back for the same path, and for another spelling of
// its folder (dots, doubled "/", a link) when the identifier is the same and
// so is the folder on disk; the bundle keeps the URL it was first made with.
TEST(BundleCreateTest, SamePathOrSameIdentifierAndFolderGivesTheLiveBundle) {
  TempTree tree;
  tree.Write("A.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.a"}}));
  tree.MakeDirectory("A.bundle/x");
  tree.MakeDirectory("x");
  std::filesystem::create_directory_symlink(tree.Path("A.bundle"), tree.Path("Link.bundle"));
  // Same identifier, another folder: another bundle.
  tree.Write("Copy.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.a"}}));
  Held<CFBundleRef> first(CreateBundleAt(tree.Path("A.bundle")));
  ASSERT_TRUE(first);
  EXPECT_EQ(CFGetRetainCount(first.get()), 1);
  const struct {
    std::string spelling;
    bool same;
  } cases[] = {{tree.Path("A.bundle/"), true},       {tree.Path("./A.bundle"), true},
               {tree.Path("A.bundle/x/.."), true},   {tree.root() + "//A.bundle", true},
               {tree.Path("x/../A.bundle/."), true}, {tree.Path("Link.bundle"), true},
               {tree.Path("Copy.bundle"), false},    {tree.Path("missing/../A.bundle"), false}};
  for (const auto &c : cases) {
    Held<CFBundleRef> again(CreateBundleAt(c.spelling));
    if (!c.same) {
      EXPECT_NE(again.get(), first.get()) << c.spelling;
      continue;
    }
    EXPECT_EQ(again.get(), first.get()) << c.spelling;
    EXPECT_EQ(CFGetRetainCount(first.get()), 2) << c.spelling;
  }
  EXPECT_EQ(CFGetRetainCount(first.get()), 1);
  Held<CFURLRef> url(CFBundleCopyBundleURL(first.get()));
  EXPECT_EQ(TextOf(CFURLGetString(url.get())), "file://" + tree.Path("A.bundle/"));
  // A file URL not marked as a directory names the same bundle.
  Held<CFStringRef> path(NewString(tree.Path("A.bundle")));
  Held<CFURLRef> fileUrl(
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.get(), kCFURLPOSIXPathStyle, false));
  Held<CFBundleRef> viaFileUrl(CFBundleCreate(nullptr, fileUrl.get()));
  EXPECT_EQ(viaFileUrl.get(), first.get());
  // URL text with dot segments and repeated slashes, asked for twice.
  const std::string text = "file://" + tree.root() + "//x/../A.bundle/./";
  Held<CFStringRef> textString(NewString(text));
  Held<CFURLRef> textUrl(CFURLCreateWithString(nullptr, textString.get(), nullptr));
  ASSERT_TRUE(textUrl);
  for (int ask = 0; ask < 2; ++ask) {
    Held<CFBundleRef> viaText(CFBundleCreate(nullptr, textUrl.get()));
    EXPECT_EQ(viaText.get(), first.get()) << "ask " << ask;
  }
}

// Without an identifier only the same path finds the live bundle: another
// spelling makes a second bundle, whose URL keeps that spelling.
TEST(BundleCreateTest, WithoutIdentifierEachSpellingIsItsOwnBundle) {
  TempTree tree;
  tree.Write("N.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleName", "N"}}));
  tree.MakeDirectory("b");
  Held<CFBundleRef> first(CreateBundleAt(tree.Path("N.bundle")));
  Held<CFBundleRef> again(CreateBundleAt(tree.Path("N.bundle")));
  Held<CFBundleRef> other(CreateBundleAt(tree.Path("b/../N.bundle")));
  ASSERT_TRUE(first);
  ASSERT_TRUE(other);
  EXPECT_EQ(again.get(), first.get());
  EXPECT_NE(other.get(), first.get());
  Held<CFURLRef> url(CFBundleCopyBundleURL(other.get()));
  EXPECT_EQ(TextOf(CFURLGetString(url.get())), "file://" + tree.Path("b/../N.bundle/"));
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
  CFArrayRef next = CFBundleGetAllBundles();
  ASSERT_NE(next, nullptr);
  for (CFIndex i = 0; i < CFArrayGetCount(next); ++i) {
    CFBundleRef each = static_cast<CFBundleRef>(const_cast<void *>(CFArrayGetValueAtIndex(next, i)));
    EXPECT_FALSE(CFEqual(CFBundleGetIdentifier(each), CFSTR("org.kqz.set.kept")));
  }
}

// Whether `array` holds `value` anywhere.
bool Holds(CFArrayRef array, const void *value) {
  return CFArrayContainsValue(array, CFRangeMake(0, CFArrayGetCount(array)), value);
}

// An answer someone else retained is theirs: the next call leaves it as it
// was (its count, its bundles) and answers with another array; one nobody
// else holds shows the bundles alive at the next call, whether it is the same
// array again or not.
TEST(BundleSetTest, AllBundlesLeavesAnAnswerSomeoneHoldsAsItWas) {
  TempTree tree;
  tree.Write("Old.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.held.old"}}));
  tree.Write("New.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.held.new"}}));
  CFBundleRef old = CreateBundleAt(tree.Path("Old.bundle"));
  ASSERT_NE(old, nullptr);
  CFArrayRef first = CFBundleGetAllBundles();
  ASSERT_NE(first, nullptr);
  CFRetain(first);
  const CFIndex count = CFArrayGetCount(first);
  Held<CFBundleRef> fresh(CreateBundleAt(tree.Path("New.bundle")));
  ASSERT_TRUE(fresh);

  CFArrayRef next = CFBundleGetAllBundles();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, first);
  EXPECT_EQ(CFGetRetainCount(first), 1) << "the thread still holds the answer it replaced";
  EXPECT_EQ(CFArrayGetCount(first), count);
  EXPECT_TRUE(Holds(first, old));
  EXPECT_FALSE(Holds(first, fresh.get()));
  EXPECT_EQ(CFArrayGetCount(next), count + 1);
  EXPECT_TRUE(Holds(next, old));
  EXPECT_TRUE(Holds(next, fresh.get()));
  CFRelease(first);

  // Nobody else holds the thread's answer now: the one after it lists what is
  // alive then, the main bundle first.
  CFRelease(old);
  CFArrayRef last = CFBundleGetAllBundles();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(CFArrayGetCount(last), count);
  EXPECT_TRUE(Holds(last, fresh.get()));
  EXPECT_EQ(CFArrayGetValueAtIndex(last, 0), CFBundleGetMainBundle());
  EXPECT_EQ(CFGetRetainCount(last), 1);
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

// The framework files a bundle by whatever string its identifier is, the
// empty one too; a lookup finds it by the same text, whatever its letters.
TEST(BundleSetTest, IdentifierLookupFindsEveryIdentifierText) {
  for (const char *identifier : {"", "org.kqz.b\xC3\xBCndel", "org.kqz.plain"}) {
    SCOPED_TRACE(identifier);
    TempTree tree;
    tree.Write("Named.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", identifier}}));
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("Named.bundle")));
    ASSERT_NE(bundle.get(), nullptr);
    Held<CFStringRef> text(CFStringCreateWithCString(nullptr, identifier, kCFStringEncodingUTF8));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(text.get()), bundle.get());
    Held<CFStringRef> other(CFStringCreateWithCString(nullptr, (std::string(identifier) + ".other").c_str(),
                                                      kCFStringEncodingUTF8));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(other.get()), nullptr);
  }
}

TEST(BundleSetTest, BundlesFromDirectoryByType) {
  TempTree tree;
  for (const char *name : {"a.plugin", "b.plugin", "c.bundle", "d", "f.tar.gz"})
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
      {tree.Path("dir"), nullptr, 5},    {tree.Path("dir"), "app", 0},
      {tree.Path("dir"), ".plugin", 2},  {tree.Path("dir"), "tar.gz", 1},
      {tree.Path("dir"), "gz", 1},       {tree.Path("dir"), ".", 0},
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

// Several live bundles of one identifier: the highest version, and of equal
// versions the one made last.
TEST(BundleSetTest, IdentifierLookupPrefersTheHighestVersion) {
  TempTree tree;
  const std::pair<const char *, const char *> bundles[] = {
      {"Half.bundle", "0.5"}, {"One.bundle", "1.0"}, {"Two.bundle", "2.0"}, {"TwoAgain.bundle", "2.0"}};
  std::vector<CFBundleRef> live;
  for (const auto &[folder, version] : bundles) {
    tree.Write(
        std::string(folder) + "/Info.plist",
        bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.versions"}, {"CFBundleVersion", version}}));
    live.push_back(CreateBundleAt(tree.Path(folder)));
    ASSERT_NE(live.back(), nullptr);
  }
  const struct {
    size_t dropped;  // bundles released before the lookup, from the end of `live`
    const char *expected;
  } steps[] = {{0, "TwoAgain.bundle"}, {1, "Two.bundle"}, {2, "One.bundle"}, {3, "Half.bundle"}};
  for (const auto &step : steps) {
    while (live.size() > std::size(bundles) - step.dropped) {
      CFRelease(live.back());
      live.pop_back();
    }
    CFBundleRef found = CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.versions"));
    ASSERT_NE(found, nullptr);
    Held<CFURLRef> url(CFBundleCopyBundleURL(found));
    EXPECT_EQ(PathOf(url.get()), tree.Path(step.expected));
  }
  for (CFBundleRef each : live) CFRelease(each);
}

// A path so long that the bundle's inner places could not all be named is no
// bundle, rather than one that finds some of its files and not others.
TEST(BundleCreateTest, PathTooLongForItsInnerPlacesGivesNoBundle) {
  TempTree tree;
  // The bundle path ends 30 characters short of the limit: room for
  // "/Contents" but not for every place below it.
  const size_t target = PATH_MAX - 30;
  std::string relative;
  while (tree.root().size() + 1 + relative.size() + 31 + 6 < target) relative += std::string(30, 'd') + "/";
  relative += std::string(target - tree.root().size() - 1 - relative.size() - 4, 'e') + ".app";
  std::error_code error;
  std::filesystem::create_directories(tree.Path(relative + "/Contents"), error);
  if (error) GTEST_SKIP() << "the file system refuses a path this long: " << error.message();
  ASSERT_EQ(tree.Path(relative).size(), target);
  EXPECT_EQ(CreateBundleAt(tree.Path(relative)), nullptr);
  // Well short of the limit, the same tree is a bundle.
  Held<CFBundleRef> shorter(CreateBundleAt(tree.Path(std::string(30, 'd'))));
  EXPECT_TRUE(shorter);
}

}  // namespace
