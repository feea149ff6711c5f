// Choice of localization from the environment: LANG and its neighbours, the
// development region, legacy folder names; the local info dictionary.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::LocaleGuard;
using bundle_test::TempTree;
using bundle_test::TextOf;

struct ChoiceCase {
  const char *name;
  const char *lang;                   // LANG; null: unset
  const char *language;               // LANGUAGE; null: unset
  const char *region;                 // CFBundleDevelopmentRegion; null: none
  std::vector<const char *> folders;  // .lproj folders present
  const char *expected;               // the folder whose table answers; null: none does
};

const ChoiceCase kChoices[] = {
    {"LangGerman", "de_DE.UTF-8", nullptr, "en", {"en", "de", "fr"}, "de"},
    {"LangFrench", "fr_FR", nullptr, "en", {"en", "de", "fr"}, "fr"},
    {"LangWithRegionFolder", "pt_BR.UTF-8", nullptr, "en", {"en", "pt", "pt_BR"}, "pt_BR"},
    {"LangRegionFallsToLanguage", "pt_BR.UTF-8", nullptr, "en", {"en", "pt"}, "pt"},
    {"LanguageListComesFirst", "de_DE", "fr:de", "en", {"en", "de", "fr"}, "fr"},
    // A language's parts are compared in their usual case.
    {"LanguageInAnotherCase", "C", "pt-br", "en", {"en", "pt_BR"}, "pt_BR"},
    {"LegacyGermanFolder", "de_DE", nullptr, "English", {"English", "German"}, "German"},
    {"LegacyEnglishForEn", "en_US", nullptr, nullptr, {"English", "French"}, "English"},
    {"UnknownLangUsesRegion", "sv_SE", nullptr, "fr", {"en", "fr"}, "fr"},
    // With no user language at all, the user's list is "en".
    {"CLocaleMeansEnglish", "C", nullptr, "de", {"en", "de"}, "en"},
    {"CLocaleWithoutEnglishUsesRegion", "C", nullptr, "de", {"fr", "de"}, "de"},
    {"NoRegionUsesBase", nullptr, nullptr, nullptr, {"Base", "fr"}, "Base"},
    {"NoRegionNoBaseUsesEnglish", nullptr, nullptr, nullptr, {"fr", "en"}, "en"},
    {"NothingMatchesUsesTheFirstLocalization", "sv", nullptr, nullptr, {"fr", "de"}, "de"},
};

class LocalizationChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LocalizationChoiceTest, TheRightTableAnswers) {
  const ChoiceCase &c = GetParam();
  LocaleGuard guard(c.lang);
  if (c.language != nullptr) setenv("LANGUAGE", c.language, 1);
  TempTree tree;
  std::vector<std::pair<std::string, std::string>> keys;
  if (c.region != nullptr) keys.push_back({"CFBundleDevelopmentRegion", c.region});
  tree.Write("L.app/Contents/Info.plist", bundle_test::InfoPlist(keys));
  for (const char *folder : c.folders) {
    const std::string base = std::string("L.app/Contents/Resources/") + folder + ".lproj/";
    tree.Write(base + "Localizable.strings", std::string("\"which\" = \"") + folder + "\";");
    tree.Write(base + "InfoPlist.strings", std::string("CFBundleName = \"Name ") + folder + "\";");
  }
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("L.app")));
  ASSERT_TRUE(bundle);
  Held<CFStringRef> which(CFBundleCopyLocalizedString(bundle.get(), CFSTR("which"), CFSTR("none"), nullptr));
  EXPECT_EQ(TextOf(which.get()), c.expected != nullptr ? c.expected : "none");
  CFDictionaryRef local = CFBundleGetLocalInfoDictionary(bundle.get());
  if (c.expected == nullptr) {
    EXPECT_EQ(local, nullptr);
  } else {
    EXPECT_EQ(TextOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleNameKey)),
              std::string("Name ") + c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, LocalizationChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<ChoiceCase> &info) { return info.param.name; });

TEST(LocalInfoDictionaryTest, LocalValuesComeBeforeInfoValues) {
  LocaleGuard guard("de_DE.UTF-8");
  TempTree tree;
  tree.Write("I.app/Contents/Info.plist", bundle_test::InfoPlist({{"CFBundleName", "Info Name"},
                                                                  {"CFBundleIdentifier", "org.kqz.local"}}));
  tree.Write("I.app/Contents/Resources/de.lproj/InfoPlist.strings", "CFBundleName = \"Lokaler Name\";");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("I.app")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(TextOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleNameKey)), "Lokaler Name");
  EXPECT_EQ(TextOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleIdentifierKey)),
            "org.kqz.local");
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle.get(), CFSTR("Absent")), nullptr);
  // The info dictionary itself keeps its own value; the same local dictionary comes back each time.
  EXPECT_EQ(TextOf(CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), kCFBundleNameKey)),
            "Info Name");
  EXPECT_EQ(CFBundleGetLocalInfoDictionary(bundle.get()), CFBundleGetLocalInfoDictionary(bundle.get()));
  // A value the seam puts in the info dictionary is found when the local one lacks the key.
  CFStandInBundleSetInfoValue(bundle.get(), CFSTR("Extra"), kCFNull);
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle.get(), CFSTR("Extra")), kCFNull);
  CFStandInBundleSetInfoValue(bundle.get(), CFSTR("Extra"), nullptr);
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle.get(), CFSTR("Extra")), nullptr);
}

}  // namespace
