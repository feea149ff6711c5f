// The languages a bundle searches: one user language and what matches it,
// the development region, the fall-backs; the bundle's localizations; the
// local info dictionary found as a resource.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::LocaleGuard;
using bundle_test::NewString;
using bundle_test::TempTree;
using bundle_test::TextOf;

// One row drives both probes of the test below: `first` is compared with the folder that answers a
// file name shared by the folders, `searched` with the folders whose own file can be found.
// Because `searched` is a set, a row fixes which folders are reachable and which one wins, but not
// the order of the remaining ones.
struct SearchCase {
  const char *name;
  const char *lang;                   // LANG; null: unset
  const char *language;               // LANGUAGE; null: unset
  const char *region;                 // CFBundleDevelopmentRegion; null: none
  // This is the order of creation on disk, not a search order: the row FirstLocalization lists fr
  // before de and still expects de.
  std::vector<const char *> folders;  // .lproj folders, each with `<folder>.only` and `which.txt`
  const char *first;                  // the folder that answers `which.txt`
  std::set<std::string> searched;     // the folders searched at all
};

// To read a row, take OneLanguageAndTheRegion: LANGUAGE lists de_CH and then fr_FR, and there is
// no de_CH folder, so de.lproj answers for the first language. The region adds en and Base is
// searched too, while fr.lproj stays out although it exists and the user listed French.
const SearchCase kSearches[] = {
    // One user language contributes: the second one is never searched.
    {"OneLanguageAndTheRegion",
     nullptr,
     "de_CH:fr_FR",
     "en",
     {"Base", "de", "en", "fr"},
     "de",
     {"Base", "de", "en"}},
    {"RegionSearchedWhenUserMatches", "fr_FR.UTF-8", nullptr, "en", {"en", "fr", "de"}, "fr", {"fr", "en"}},
    {"RegionWhenNoUserLanguageMatches", "ja_JP", nullptr, "de", {"en", "fr", "de"}, "de", {"de"}},
    {"ChildOfTheLanguage", "de", nullptr, "en", {"de_DE", "en"}, "de_DE", {"de_DE", "en"}},
    {"AncestorsOfTheMatch", "en_AU", nullptr, "fr", {"en", "en_GB", "fr"}, "en_GB", {"en", "en_GB", "fr"}},
    // British English goes through international English on its way to en.
    {"EnGbThroughEn001", "en_GB", nullptr, "fr", {"en", "en_001", "fr"}, "en_001", {"en", "en_001", "fr"}},
    {"RegionalFolderThenLanguage",
     "pt_BR",
     nullptr,
     "en",
     {"pt", "pt-BR", "pt_PT", "en"},
     "pt-BR",
     {"pt-BR", "pt", "en"}},
    {"ScriptAlias",
     "zh_CN.UTF-8",
     nullptr,
     "en",
     {"zh_CN", "zh-Hans", "en"},
     "zh_CN",
     {"zh_CN", "zh-Hans", "en"}},
    {"OldFolderName",
     "de_DE",
     nullptr,
     "English",
     {"English", "German", "fr"},
     "German",
     {"German", "English"}},
    // The same name before an old name for it: en.lproj, not English.lproj.
    {"ExactFolderBeforeOldName", "fr", nullptr, "en", {"English", "en"}, "en", {"en"}},
    {"ExactFolderBeforeOldNameFromTheUser", "en", nullptr, "de", {"English", "de", "en"}, "en", {"en", "de"}},
    // Without a development region: the first of en, English, en_US the bundle has.
    {"NoRegionAddsEnglish", "fr", nullptr, nullptr, {"fr", "en", "English"}, "fr", {"fr", "en"}},
    {"NoRegionNoEnglish", "fr", nullptr, nullptr, {"fr", "de"}, "fr", {"fr"}},
    // Nothing matches: the region, then en_US, then the first localization.
    {"EnUsWhenNothingElse", "sv", nullptr, nullptr, {"fr", "en"}, "en", {"en"}},
    {"FirstLocalization", "sv", nullptr, nullptr, {"fr", "de"}, "de", {"de"}},
    {"CLocaleIsEnglish", "C", nullptr, "de", {"de", "en"}, "en", {"en", "de"}},
    // One name that is not ASCII stops all matching: only the region is left.
    {"NonAsciiFolderStopsMatching", "de", nullptr, "en", {"de", "en", "日本語"}, "en", {"en"}},
};

class SearchListTest : public ::testing::TestWithParam<SearchCase> {};

// Builds an app with the row's folders, then asks twice: once for a name that the folders share,
// to see which folder wins, and once per folder for a name found nowhere else, to see whether that
// folder is reached at all.
TEST_P(SearchListTest, SearchesTheMatchedLanguageThenTheRegion) {
  const SearchCase &c = GetParam();
  // Has to come before the bundle is created and queried. It clears LANGUAGE, LC_ALL, LC_MESSAGES
  // and LANG, so the row alone decides the user languages.
  LocaleGuard guard(c.lang);
  // Must follow the guard, whose constructor unsets LANGUAGE. The guard's destructor also covers
  // this variable, so the value does not reach the next row.
  if (c.language != nullptr) setenv("LANGUAGE", c.language, 1);
  TempTree tree;
  std::vector<std::pair<std::string, std::string>> keys;
  // A null region leaves the key out altogether, which is the case the NoRegion rows need; an
  // empty string would be a different input.
  if (c.region != nullptr) keys.push_back({"CFBundleDevelopmentRegion", c.region});
  tree.Write("S.app/Contents/Info.plist", bundle_test::InfoPlist(keys));
  for (const char *folder : c.folders) {
    const std::string base = std::string("S.app/Contents/Resources/") + folder + ".lproj/";
    // The file name carries the folder name, for example de.lproj/de.only, so a hit can come from
    // no other folder.
    tree.Write(base + folder + ".only", "x");
    // Same name in each folder, so the search order alone picks the answer.
    tree.Write(base + "which.txt", folder);
  }
  // The tree is complete before the bundle exists. Since locals are destroyed in reverse order,
  // the bundle is released before the tree is removed and the locale restored.
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("S.app")));
  ASSERT_TRUE(bundle);
  Held<CFURLRef> which(CFBundleCopyResourceURL(bundle.get(), CFSTR("which"), CFSTR("txt"), nullptr));
  // Turns .../de.lproj/which.txt into de.lproj by dropping the last component and taking the new
  // last one. The URL in between is held by a temporary that lives until the end of the full
  // expression, long enough for the copy. If nothing was found, `last` stays null and the
  // comparison below fails instead of the test crashing.
  Held<CFStringRef> last(
      which ? CFURLCopyLastPathComponent(
                  Held<CFURLRef>(CFURLCreateCopyDeletingLastPathComponent(nullptr, which.get())).get())
            : nullptr);
  EXPECT_EQ(TextOf(last.get()), std::string(c.first) + ".lproj");
  std::set<std::string> searched;
  for (const char *folder : c.folders) {
    Held<CFStringRef> name(NewString(folder));
    // The folder name is used as it is spelled in the row, so pt-BR and pt_PT are asked for with
    // their own separators.
    Held<CFURLRef> url(CFBundleCopyResourceURL(bundle.get(), name.get(), CFSTR("only"), nullptr));
    if (url) searched.insert(folder);
  }
  // Comparing whole sets catches both errors: a folder searched that should not be, and one that
  // was left out.
  EXPECT_EQ(searched, c.searched);
}

// The row's name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Lists, SearchListTest, ::testing::ValuesIn(kSearches),
                         [](const ::testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

// Base comes right after the first language, before the development region.
TEST(SearchOrderTest, BaseAfterTheFirstLanguage) {
  LocaleGuard guard("de_DE.UTF-8");
  TempTree tree;
  tree.Write("O.app/Contents/Info.plist", bundle_test::InfoPlist({{"CFBundleDevelopmentRegion", "en"}}));
  const std::string resources = "O.app/Contents/Resources/";
  // late.txt is missing from de.lproj, so the search has to go past the first language, and the
  // answer tells whether Base or en comes next.
  for (const char *folder : {"Base", "en"}) tree.Write(resources + folder + ".lproj/late.txt", folder);
  // early.txt lies in Base and de, which shows that Base does not come before the user's language.
  for (const char *folder : {"Base", "de"}) tree.Write(resources + folder + ".lproj/early.txt", folder);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("O.app")));
  ASSERT_TRUE(bundle);
  // The names are CFSTR constants, which the test does not own, so they are not wrapped in Held.
  const std::pair<CFStringRef, const char *> cases[] = {{CFSTR("late"), "Base.lproj/late.txt"},
                                                        {CFSTR("early"), "de.lproj/early.txt"}};
  for (const auto &[name, expected] : cases) {
    Held<CFURLRef> url(CFBundleCopyResourceURL(bundle.get(), name, CFSTR("txt"), nullptr));
    EXPECT_EQ(bundle_test::PathOf(url.get()), tree.Path(resources + expected));
  }
}

// Here `expected` is a vector, so the order of the localizations is checked as well as their
// presence.
struct LocalizationsCase {
  const char *name;
  // There is a third form besides null and array content: an empty text makes the test write the
  // key with a plain string value, fr, in place of an array.
  const char *declared;  // XML array content of CFBundleLocalizations; null: no key
  const char *region;    // null: none
  std::vector<const char *> folders;
  std::vector<std::string> expected;
};

// In KeyThenFolders the integer 5 is dropped, fr, de and ja keep their declared order, and en from
// the folder follows them. The two Base rows belong together: the region en is added when Base
// stands alone, but not when English.lproj already covers it.
const LocalizationsCase kLocalizations[] = {
    {"KeyThenFolders",
     "<string>fr</string><string>de</string><string></string><integer>5</integer><string>ja</string>",
     nullptr,
     {"en"},
     {"fr", "de", "ja", "en"}},
    {"KeyNotAnArray", "", nullptr, {"en"}, {"en"}},
    {"BaseAddsTheRegion", nullptr, "en", {"Base"}, {"Base", "en"}},
    {"BaseWithTheRegionInAnotherForm", nullptr, "en", {"Base", "English"}, {"Base", "English"}},
    {"NoBaseNoRegionAdded", nullptr, "de", {"fr"}, {"fr"}},
    {"NoneGivesTheRegion", nullptr, "de", {}, {"de"}},
    {"NoneAtAll", nullptr, nullptr, {}, {}},
};

class BundleLocalizationsTest : public ::testing::TestWithParam<LocalizationsCase> {};

// No LocaleGuard is taken, so the rows have to hold under whatever locale the machine runs with.
TEST_P(BundleLocalizationsTest, KeyFoldersAndRegion) {
  const LocalizationsCase &c = GetParam();
  TempTree tree;
  std::string entries;
  if (c.declared != nullptr) {
    entries +=
        std::string("<key>CFBundleLocalizations</key>") +
        (*c.declared != '\0' ? std::string("<array>") + c.declared + "</array>" : "<string>fr</string>");
  }
  if (c.region != nullptr)
    entries += std::string("<key>CFBundleDevelopmentRegion</key><string>") + c.region + "</string>";
  // Written by hand because InfoPlist can only produce string values, and these rows need arrays
  // and an integer.
  tree.Write("B.app/Contents/Info.plist",
             "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>");
  // Made separately so that the rows without folders still have a Resources directory, only an
  // empty one.
  tree.MakeDirectory("B.app/Contents/Resources");
  for (const char *folder : c.folders)
    tree.MakeDirectory(std::string("B.app/Contents/Resources/") + folder + ".lproj");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.app")));
  ASSERT_TRUE(bundle);
  Held<CFArrayRef> names(CFBundleCopyBundleLocalizations(bundle.get()));
  // Holds for NoneAtAll too: no localizations means an empty array, not null.
  ASSERT_TRUE(names);
  std::vector<std::string> found;
  for (CFIndex i = 0; i < CFArrayGetCount(names.get()); ++i)
    found.push_back(TextOf(CFArrayGetValueAtIndex(names.get(), i)).value_or("?"));
  EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, BundleLocalizationsTest, ::testing::ValuesIn(kLocalizations),
                         [](const ::testing::TestParamInfo<LocalizationsCase> &info) {
                           return info.param.name;
                         });

struct LocalInfoCase {
  const char *name;
  std::vector<std::pair<const char *, const char *>>
      tables;            // folder below Resources ("" for itself), content
  // Null stands for two expectations: there is no local dictionary, and a key lookup falls through
  // to the value in Info.plist.
  const char *expected;  // CFBundleName found; null: no local dictionary
};

// In FallsBackToTheRegion de.lproj exists but holds no table. Both en and fr have one, and en wins
// as the development region.
const LocalInfoCase kLocalInfos[] = {
    {"PreferredFolder",
     {{"de.lproj", "CFBundleName = \"de\";"}, {"en.lproj", "CFBundleName = \"en\";"}},
     "de"},
    // The preferred localization lacks it: the development region's answers.
    {"FallsBackToTheRegion",
     {{"en.lproj", "CFBundleName = \"en\";"}, {"fr.lproj", "CFBundleName = \"fr\";"}},
     "en"},
    {"NonLocalizedFirst",
     {{"", "CFBundleName = \"plain\";"}, {"de.lproj", "CFBundleName = \"de\";"}},
     "plain"},
    // A broken table is no table, and no other folder stands in for it.
    {"BrokenGivesNone", {{"de.lproj", "bplist00\x01\x02"}, {"en.lproj", "CFBundleName = \"en\";"}}, nullptr},
};

class LocalInfoTest : public ::testing::TestWithParam<LocalInfoCase> {};

TEST_P(LocalInfoTest, FoundAsAResource) {
  const LocalInfoCase &c = GetParam();
  LocaleGuard guard("de_DE.UTF-8");
  TempTree tree;
  // Info.plist has a CFBundleName of its own, "info", so a lookup that bypassed the local
  // dictionary would show up as that text.
  tree.Write("I.app/Contents/Info.plist",
             bundle_test::InfoPlist({{"CFBundleDevelopmentRegion", "en"}, {"CFBundleName", "info"}}));
  // The three folders exist in each row, with or without a table. German is therefore matched in
  // each row, and a fall-back is caused by the missing file, not by a missing localization.
  for (const char *folder : {"de.lproj", "en.lproj", "fr.lproj"})
    tree.MakeDirectory(std::string("I.app/Contents/Resources/") + folder);
  // An empty folder name puts the table directly into Resources, so no separator is added.
  for (const auto &[folder, content] : c.tables)
    tree.Write(std::string("I.app/Contents/Resources/") + folder + (*folder ? "/" : "") + "InfoPlist.strings",
               content);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("I.app")));
  ASSERT_TRUE(bundle);
  // A Get function: the bundle keeps ownership, so the result is not put into a Held and must not
  // outlive `bundle`.
  CFDictionaryRef local = CFBundleGetLocalInfoDictionary(bundle.get());
  if (c.expected == nullptr) {
    EXPECT_EQ(local, nullptr);
    EXPECT_EQ(TextOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleNameKey)), "info");
  } else {
    // Stops here on null, because the value check below would then only report "info" and hide the
    // reason.
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(TextOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleNameKey)), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, LocalInfoTest, ::testing::ValuesIn(kLocalInfos),
                         [](const ::testing::TestParamInfo<LocalInfoCase> &info) { return info.param.name; });

}  // namespace
