// Resource lookup: search order, nested subdirectories, explicit
// localizations, the arrays of a type, and names and folders used as given.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::LocaleGuard;
using bundle_test::NewString;
using bundle_test::PathOf;
using bundle_test::TempTree;

// An application bundle, LANG=de: Resources/ holds shared.png, img/icons/a.png,
// both.txt; de.lproj and en.lproj hold both.txt, local.txt, img/icons/b.png.
class BundleResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string resources = "R.app/Contents/Resources/";
    tree_.Write("R.app/Contents/Info.plist", bundle_test::InfoPlist({{"CFBundleDevelopmentRegion", "en"}}));
    for (const char *file : {"shared.png", "both.txt", "img/icons/a.png", "readme"})
      tree_.Write(resources + file, "x");
    for (const char *folder : {"de.lproj/", "en.lproj/"}) {
      for (const char *file : {"both.txt", "local.txt", "img/icons/b.png", "only.png"}) {
        tree_.Write(resources + folder + file, folder);
      }
    }
    tree_.Write(resources + "en.lproj/english.txt", "en");
    tree_.Write("R.app/Contents/secret.txt", "outside the resources");
    tree_.Write("outside.txt", "outside the bundle");
    bundle_ = CreateBundleAt(tree_.Path("R.app"));
    ASSERT_NE(bundle_, nullptr);
  }
  void TearDown() override {
    if (bundle_ != nullptr) CFRelease(bundle_);
  }
  // The path below Resources/ of a URL, or "" for null.
  std::string Relative(CFURLRef url) const {
    const std::string prefix = tree_.Path("R.app/Contents/Resources/");
    const std::string path = PathOf(url).value_or("");
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
  }
  static CFStringRef Arg(const char *text) { return text != nullptr ? NewString(text) : nullptr; }

  LocaleGuard locale_{"de_DE.UTF-8"};
  TempTree tree_;
  CFBundleRef bundle_ = nullptr;
};

struct LookupCase {
  const char *name;
  const char *type;
  const char *subdir;
  const char *localization;  // used by the ForLocalization rows only
  bool forLocalization;
  const char *expected;  // relative to Resources/, "" for null
};

TEST_F(BundleResourcesTest, FindsTheFirstExistingFile) {
  const LookupCase cases[] = {
      {"shared", "png", nullptr, nullptr, false, "shared.png"},
      {"shared", ".png", nullptr, nullptr, false, "shared.png"},
      {"both", "txt", nullptr, nullptr, false, "both.txt"},  // non-localized first
      {"local", "txt", nullptr, nullptr, false, "de.lproj/local.txt"},
      {"english", "txt", nullptr, nullptr, false, "en.lproj/english.txt"},  // development region after LANG
      {"readme", nullptr, nullptr, nullptr, false, "readme"},
      {"readme.", nullptr, nullptr, nullptr, false, ""},
      {"a", "png", "img/icons", nullptr, false, "img/icons/a.png"},
      {"b", "png", "img/icons", nullptr, false, "de.lproj/img/icons/b.png"},
      {"b", "png", "img/icons/", nullptr, false, "de.lproj/img/icons/b.png"},
      {"a", "png", "img", nullptr, false, ""},
      {"missing", "png", nullptr, nullptr, false, ""},
      {"local", "txt", nullptr, "en", true, "en.lproj/local.txt"},
      // Only the folder of exactly that name: no old names, no "-" for "_".
      {"local", "txt", nullptr, "English", true, ""},
      {"local", "txt", nullptr, "EN", true, ""},
      {"local", "txt", nullptr, "fr", true, ""},
      {"local", "txt", nullptr, nullptr, true, ""},
      {"both", "txt", nullptr, "en", true, "both.txt"},
      {"b", "png", "img/icons", "en", true, "en.lproj/img/icons/b.png"},
      {"english", "txt", nullptr, "de", true, ""},
      // Only the subdirectory argument may not climb out of the resources
      // directory; a name's own folder part goes where it leads.
      {"../secret", "txt", nullptr, nullptr, false, "../secret.txt"},
      {"secret", "txt", "..", nullptr, false, ""},
      {"outside", "txt", "../../..", nullptr, false, ""},
      {"outside", "txt", "img/../../../..", nullptr, false, ""},
      // A name may hold a subfolder of its own.
      {"icons/a", "png", "img", nullptr, false, "img/icons/a.png"},
      {"img/icons/b", "png", nullptr, nullptr, false, "de.lproj/img/icons/b.png"},
      {"../Info", "plist", nullptr, nullptr, false, "../Info.plist"},
      {"/shared", "png", nullptr, nullptr, false, "shared.png"},
      {"shared", "png", "img/..", nullptr, false, "img/../shared.png"},
      {"a", "png/../../secret.txt", nullptr, nullptr, false, ""},
      {"secret", "txt", nullptr, "../..", true, ""},
      {"secret", "txt", "/etc", nullptr, false, ""},
  };
  for (const LookupCase &c : cases) {
    Held<CFStringRef> name(Arg(c.name));
    Held<CFStringRef> type(Arg(c.type));
    Held<CFStringRef> subdir(Arg(c.subdir));
    Held<CFStringRef> localization(Arg(c.localization));
    Held<CFURLRef> url(c.forLocalization
                           ? CFBundleCopyResourceURLForLocalization(bundle_, name.get(), type.get(),
                                                                    subdir.get(), localization.get())
                           : CFBundleCopyResourceURL(bundle_, name.get(), type.get(), subdir.get()));
    EXPECT_EQ(Relative(url.get()), c.expected)
        << c.name << " " << (c.type ? c.type : "-") << " " << (c.subdir ? c.subdir : "-") << " "
        << (c.localization ? c.localization : "-");
  }
}

struct ArrayCase {
  const char *type;
  const char *subdir;
  const char *localization;
  bool forLocalization;
  std::vector<std::string> expected;
};

TEST_F(BundleResourcesTest, ListsFilesOfATypeNonLocalizedFirst) {
  const ArrayCase cases[] = {
      // The first localization is listed in full, a name the non-localized
      // folder has too included; a later one only adds types not seen yet.
      {"txt", nullptr, nullptr, false, {"both.txt", "de.lproj/both.txt", "de.lproj/local.txt"}},
      {"png", nullptr, nullptr, false, {"shared.png", "de.lproj/only.png"}},
      {"png", "img/icons", nullptr, false, {"img/icons/a.png", "de.lproj/img/icons/b.png"}},
      {nullptr, "img/icons", nullptr, false, {"img/icons/a.png", "de.lproj/img/icons/b.png"}},
      {nullptr,
       nullptr,
       "en",
       true,
       {"both.txt", "de.lproj", "en.lproj", "img", "readme", "shared.png", "en.lproj/both.txt",
        "en.lproj/english.txt", "en.lproj/img", "en.lproj/local.txt", "en.lproj/only.png"}},
      {"txt", nullptr, "fr", true, {"both.txt"}},
      {"gif", nullptr, nullptr, false, {}},
      {"txt", "..", nullptr, false, {}},
      {"txt", nullptr, "../..", true, {"both.txt"}},
      // A type that is only a dot is no type: nothing, not everything.
      {".", nullptr, nullptr, false, {}},
  };
  for (const ArrayCase &c : cases) {
    Held<CFStringRef> type(Arg(c.type));
    Held<CFStringRef> subdir(Arg(c.subdir));
    Held<CFStringRef> localization(Arg(c.localization));
    Held<CFArrayRef> urls(c.forLocalization
                              ? CFBundleCopyResourceURLsOfTypeForLocalization(
                                    bundle_, type.get(), subdir.get(), localization.get())
                              : CFBundleCopyResourceURLsOfType(bundle_, type.get(), subdir.get()));
    ASSERT_TRUE(urls);
    std::vector<std::string> found;
    for (CFIndex i = 0; i < CFArrayGetCount(urls.get()); ++i) {
      found.push_back(Relative(static_cast<CFURLRef>(CFArrayGetValueAtIndex(urls.get(), i))));
    }
    EXPECT_EQ(found, c.expected) << (c.type ? c.type : "-") << " " << (c.subdir ? c.subdir : "-");
  }
}

// Without a name, the first resource of the type (or the first of all),
// relative to its folder.
TEST_F(BundleResourcesTest, NoNameGivesTheFirstOfTheType) {
  struct Case {
    CFStringRef name;
    CFStringRef type;
    CFStringRef localization;
    bool forLocalization;
    const char *expected;
  };
  const Case cases[] = {
      {nullptr, CFSTR("png"), nullptr, false, "shared.png"},
      {CFSTR(""), CFSTR("png"), nullptr, false, "shared.png"},
      {nullptr, CFSTR("strings"), nullptr, false, ""},
      {nullptr, nullptr, nullptr, false, "both.txt"},
      {nullptr, CFSTR("txt"), CFSTR("de"), true, "both.txt"},
      {nullptr, CFSTR("."), nullptr, false, ""},
  };
  for (const Case &c : cases) {
    Held<CFURLRef> url(c.forLocalization ? CFBundleCopyResourceURLForLocalization(bundle_, c.name, c.type,
                                                                                  nullptr, c.localization)
                                         : CFBundleCopyResourceURL(bundle_, c.name, c.type, nullptr));
    EXPECT_EQ(Relative(url.get()), c.expected);
    if (url) {
      EXPECT_EQ(bundle_test::TextOf(CFURLGetString(url.get())), c.expected);
      EXPECT_EQ(PathOf(CFURLGetBaseURL(url.get())), tree_.Path("R.app/Contents/Resources"));
    }
  }
}

}  // namespace
