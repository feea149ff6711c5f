// How resources are filed and listed: macOS variants, multi-part types,
// hidden companions, symbolic links, the arrays of a type over the search
// list, and the relative form of listed URLs.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::LocaleGuard;
using bundle_test::NewString;
using bundle_test::PathOf;
using bundle_test::TempTree;

// LANG=de, development region en: the search goes Resources, de, Base, en.
class ResourceRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("F.app/Contents/Info.plist", bundle_test::InfoPlist({{"CFBundleDevelopmentRegion", "en"}}));
    for (const char *file : {"Icon.png", "Icon-macos.png", "Logo.png", "data.tar.gz", "._junk.png", ".hidden",
                             "Local.txt", "real/inside.txt", "Images/Pic.png", "Tool-macosx.png"})
      tree_.Write(kResources + file, "x");
    for (const char *file : {"de.lproj/Local.txt", "de.lproj/Logo-macos.png", "Base.lproj/B.txt",
                             "en.lproj/Y.png", "en.lproj/Z.txt"})
      tree_.Write(kResources + file, "x");
    ASSERT_EQ(symlink("real", tree_.Path(kResources + "linkdir").c_str()), 0);
    bundle_ = CreateBundleAt(tree_.Path("F.app"));
    ASSERT_NE(bundle_, nullptr);
  }
  void TearDown() override {
    if (bundle_ != nullptr) CFRelease(bundle_);
  }
  // "abs:" for an absolute URL, then the path below Resources/, "/" for a directory.
  std::string Render(CFURLRef url) const {
    if (url == nullptr) return "";
    const std::string prefix = tree_.Path(kResources);
    std::string path = PathOf(url).value_or("?");
    if (path.compare(0, prefix.size(), prefix) == 0) path = path.substr(prefix.size());
    return (CFURLGetBaseURL(url) == nullptr ? "abs:" : "") + path + (CFURLHasDirectoryPath(url) ? "/" : "");
  }
  std::vector<std::string> RenderAll(CFArrayRef urls) const {
    std::vector<std::string> out;
    for (CFIndex i = 0; urls != nullptr && i < CFArrayGetCount(urls); ++i)
      out.push_back(Render(static_cast<CFURLRef>(CFArrayGetValueAtIndex(urls, i))));
    return out;
  }

  const std::string kResources = "F.app/Contents/Resources/";
  LocaleGuard locale_{"de_DE.UTF-8"};
  TempTree tree_;
  CFBundleRef bundle_ = nullptr;
};

TEST_F(ResourceRulesTest, NameLookups) {
  struct Case {
    const char *name;
    const char *type;
    const char *expected;
  };
  const Case cases[] = {
      // The variant takes the plain name over in its own folder ...
      {"Icon", "png", "abs:Icon-macos.png"},
      {"Icon-macos", "png", "abs:Icon-macos.png"},
      // ... but never from an earlier folder.
      {"Logo", "png", "abs:Logo.png"},
      {"Tool-macosx", "png", "abs:Tool-macosx.png"},
      {"Tool", "png", ""},
      {"data", "tar.gz", "abs:data.tar.gz"},
      {"data.tar", "gz", "abs:data.tar.gz"},
      {"Images/Pic", "png", "abs:Images/Pic.png"},
      {"real", nullptr, "abs:real/"},
      // A symbolic link to a folder is no folder here.
      {"linkdir", nullptr, "abs:linkdir"},
      {"._junk", "png", ""},
      {"B", "txt", "abs:Base.lproj/B.txt"},
      // A type may come with its leading dot.
      {"Local", ".txt", "abs:Local.txt"},
      {"data", ".tar.gz", "abs:data.tar.gz"},
  };
  for (const Case &c : cases) {
    Held<CFStringRef> name(NewString(c.name));
    Held<CFStringRef> type(c.type != nullptr ? NewString(c.type) : nullptr);
    Held<CFURLRef> url(CFBundleCopyResourceURL(bundle_, name.get(), type.get(), nullptr));
    EXPECT_EQ(Render(url.get()), c.expected) << c.name;
  }
}

TEST_F(ResourceRulesTest, ArraysOfAType) {
  struct Case {
    const char *type;
    const char *localization;  // used by the ForLocalization rows only
    bool forLocalization;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Resources, then the first language and Base in full, a name shadowed
      // by Resources included; later languages only for types not seen yet.
      {"txt", nullptr, false, {"Local.txt", "de.lproj/Local.txt", "Base.lproj/B.txt"}},
      {"png",
       nullptr,
       false,
       {"Icon-macos.png", "Icon.png", "Logo.png", "Tool-macosx.png", "de.lproj/Logo-macos.png"}},
      {"gz", nullptr, false, {"data.tar.gz"}},
      {"tar.gz", nullptr, false, {"data.tar.gz"}},
      {".txt", nullptr, false, {"Local.txt", "de.lproj/Local.txt", "Base.lproj/B.txt"}},
      {"hidden", nullptr, false, {".hidden"}},
      // Every entry, .lproj folders too, then the first localized folder that has any.
      {nullptr,
       nullptr,
       false,
       {".hidden", "Base.lproj/", "Icon-macos.png", "Icon.png", "Images/", "Local.txt", "Logo.png",
        "Tool-macosx.png", "data.tar.gz", "de.lproj/", "en.lproj/", "linkdir", "real/", "de.lproj/Local.txt",
        "de.lproj/Logo-macos.png"}},
      {"txt", "en", true, {"Local.txt", "en.lproj/Z.txt"}},
      {"txt", "", true, {"Local.txt"}},
  };
  for (const Case &c : cases) {
    Held<CFStringRef> type(c.type != nullptr ? NewString(c.type) : nullptr);
    Held<CFStringRef> localization(c.localization != nullptr ? NewString(c.localization) : nullptr);
    Held<CFArrayRef> urls(c.forLocalization ? CFBundleCopyResourceURLsOfTypeForLocalization(
                                                  bundle_, type.get(), nullptr, localization.get())
                                            : CFBundleCopyResourceURLsOfType(bundle_, type.get(), nullptr));
    ASSERT_TRUE(urls);
    EXPECT_EQ(RenderAll(urls.get()), c.expected) << (c.type ? c.type : "(any)");
  }
  Held<CFArrayRef> png(CFBundleCopyResourceURLsOfType(bundle_, CFSTR("png"), nullptr));
  ASSERT_TRUE(png);
  // Each relative to its own folder.
  CFURLRef last = static_cast<CFURLRef>(CFArrayGetValueAtIndex(png.get(), CFArrayGetCount(png.get()) - 1));
  EXPECT_EQ(bundle_test::TextOf(CFURLGetString(last)), "Logo-macos.png");
  EXPECT_EQ(PathOf(CFURLGetBaseURL(last)), tree_.Path(kResources + "de.lproj"));
}

// A later language adds a type the first one and Base did not have.
TEST_F(ResourceRulesTest, LaterLanguageAddsNewTypes) {
  // Written before the bundle lists that folder: folders are read once, on first use.
  tree_.Write(kResources + "en.lproj/Only.rtf", "x");
  Held<CFArrayRef> urls(CFBundleCopyResourceURLsOfType(bundle_, CFSTR("rtf"), nullptr));
  EXPECT_EQ(RenderAll(urls.get()), std::vector<std::string>{"en.lproj/Only.rtf"});
}

// Two variants of one plain name: the later in name order has it, whatever
// order the folder lists them in, and each still answers to its own name.
TEST(ResourceVariantTest, LaterVariantInNameOrderTakesThePlainName) {
  TempTree tree;
  tree.Write("V.bundle/Info.plist", bundle_test::InfoPlist({}));
  for (const char *file : {"a.b-macos.c", "a-macos.b.c", "a.b.c", "z-macos.q", "y.q"})
    tree.Write(std::string("V.bundle/") + file, "x");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("V.bundle")));
  ASSERT_NE(bundle.get(), nullptr);
  const struct {
    const char *name;
    const char *type;
    const char *expected;
  } cases[] = {
      {"a.b", "c", "a.b-macos.c"},       {"a", "b.c", "a.b-macos.c"}, {"a-macos", "b.c", "a-macos.b.c"},
      {"a.b-macos", "c", "a.b-macos.c"}, {"z", "q", "z-macos.q"},     {"y", "q", "y.q"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + c.type);
    Held<CFStringRef> name(NewString(c.name));
    Held<CFStringRef> type(NewString(c.type));
    Held<CFURLRef> url(CFBundleCopyResourceURL(bundle.get(), name.get(), type.get(), nullptr));
    ASSERT_NE(url.get(), nullptr);
    const std::string path = PathOf(url.get()).value_or("");
    EXPECT_EQ(path.substr(path.rfind('/') + 1), c.expected);
  }
}

}  // namespace
