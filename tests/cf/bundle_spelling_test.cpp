// The form of what a bundle hands out when it was asked for by a path with
// "..", "." and "//": every URL is built from the path as given; a
// subdirectory is appended as it stands; a name ending in "/" names the entry
// of its folder's name inside that folder; types after the first dot.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::LocaleGuard;
using bundle_test::NewString;
using bundle_test::TempTree;
using bundle_test::TextOf;

// b/Dots.bundle, asked for as b/../b/./Dots.bundle.
class BundleSpellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string resources = "b/Dots.bundle/Contents/Resources/";
    tree_.Write("b/Dots.bundle/Contents/Info.plist",
                bundle_test::InfoPlist(
                    {{"CFBundleIdentifier", "org.kqz.dots"}, {"CFBundleDevelopmentRegion", "en"}}));
    tree_.Write("b/Dots.bundle/Contents/MacOS/Dots", "binary");
    for (const char *file : {"Pic.png", "Foo.png", "x..", "Images/Pic.png", "Images/Images", "Sub/Other.txt"})
      tree_.Write(resources + file, "x");
    given_ = tree_.Path("b/../b/./Dots.bundle");
    bundle_ = CreateBundleAt(given_);
    ASSERT_NE(bundle_, nullptr);
  }
  void TearDown() override {
    if (bundle_ != nullptr) CFRelease(bundle_);
  }
  // "$" stands for the bundle's URL as given, without its last "/".
  std::string Expand(const std::string &text) const {
    const size_t at = text.find('$');
    return at == std::string::npos ? text : text.substr(0, at) + "file://" + given_ + text.substr(at + 1);
  }
  static std::string Spelled(CFURLRef url) {
    if (url == nullptr) return "null";
    std::string text = TextOf(CFURLGetString(url)).value_or("?");
    if (CFURLRef base = CFURLGetBaseURL(url)) text += " -- " + TextOf(CFURLGetString(base)).value_or("?");
    return text;
  }
  static CFStringRef Arg(const char *text) { return text != nullptr ? NewString(text) : nullptr; }

  LocaleGuard locale_{"en_US.UTF-8"};
  TempTree tree_;
  std::string given_;
  CFBundleRef bundle_ = nullptr;
};

TEST_F(BundleSpellingTest, ResourceUrlsKeepThePathAsGiven) {
  const struct {
    const char *name;
    const char *type;
    const char *subdir;
    const char *expected;  // "$": the bundle's URL; " -- " then the base; "null"
  } cases[] = {
      {"Pic", "png", nullptr, "$/Contents/Resources/Pic.png"},
      // The subdirectory as it stands: "/Images" after the folder's "/".
      {"Pic", "png", "/Images", "$/Contents/Resources//Images/Pic.png"},
      {"Foo", "png", ".", "$/Contents/Resources/./Foo.png"},
      {"Pic", "png", "Images/", "$/Contents/Resources/Images/Pic.png"},
      {"Pic", "png", "Images/..", "$/Contents/Resources/Images/../Pic.png"},
      {"Pic", "png", "Images/../..", "null"},
      // A name ending in "/": the entry of that name inside the folder.
      {"Images/", nullptr, nullptr, "$/Contents/Resources/Images/Images"},
      {"Sub/", nullptr, nullptr, "null"},
      {"Sub/", nullptr, "/", "null"},
      // A type alone: relative to the folder of the entry, spelled so too.
      {nullptr, "png", "/Images", "Pic.png -- $/Contents/Resources//Images/"},
      {nullptr, "txt", "./Sub", "Other.txt -- $/Contents/Resources/./Sub/"},
      // The text after the first dot of "x.." is ".", which the type ".." names.
      {nullptr, "..", nullptr, "x.. -- $/Contents/Resources/"},
      {nullptr, ".", nullptr, "null"},
  };
  for (const auto &c : cases) {
    Held<CFStringRef> name(Arg(c.name));
    Held<CFStringRef> type(Arg(c.type));
    Held<CFStringRef> subdir(Arg(c.subdir));
    Held<CFURLRef> url(CFBundleCopyResourceURL(bundle_, name.get(), type.get(), subdir.get()));
    EXPECT_EQ(Spelled(url.get()), Expand(c.expected))
        << (c.name ? c.name : "-") << " " << (c.type ? c.type : "-") << " " << (c.subdir ? c.subdir : "-");
  }
  Held<CFStringRef> dots(NewString(".."));
  Held<CFArrayRef> ofType(CFBundleCopyResourceURLsOfType(bundle_, dots.get(), nullptr));
  ASSERT_TRUE(ofType);
  ASSERT_EQ(CFArrayGetCount(ofType.get()), 1);
  EXPECT_EQ(Spelled(static_cast<CFURLRef>(CFArrayGetValueAtIndex(ofType.get(), 0))),
            Expand("x.. -- $/Contents/Resources/"));
}

TEST_F(BundleSpellingTest, BundleAndPlaceUrlsKeepThePathAsGiven) {
  Held<CFURLRef> url(CFBundleCopyBundleURL(bundle_));
  EXPECT_EQ(Spelled(url.get()), Expand("$/"));
  Held<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle_));
  EXPECT_EQ(Spelled(resources.get()), Expand("Contents/Resources/ -- $/"));
  // The executable: first relative to its folder as given, then the cached
  // absolute URL, whose path the URL's resolution has freed of its dots.
  Held<CFURLRef> first(CFBundleCopyExecutableURL(bundle_));
  EXPECT_EQ(Spelled(first.get()), Expand("Dots -- $/Contents/MacOS/"));
  Held<CFURLRef> second(CFBundleCopyExecutableURL(bundle_));
  EXPECT_EQ(Spelled(second.get()), "file://" + tree_.Path("b/Dots.bundle/Contents/MacOS/Dots"));
  // The plain spelling finds this bundle: same identifier, same folder.
  Held<CFBundleRef> plain(CreateBundleAt(tree_.Path("b/Dots.bundle")));
  EXPECT_EQ(plain.get(), bundle_);
}

}  // namespace
