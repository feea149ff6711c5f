// Which info file a bundle reads, the macOS keys in it, and the bundle URL
// kept as it was given.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::InfoPlist;
using bundle_test::NewString;
using bundle_test::TempTree;
using bundle_test::TextOf;

// Checks which info file feeds a bundle's information dictionary, and what the bundle functions
// then answer from it. A parameterized test writes one set of files per case and looks up the
// resulting CFBundleName; the later tests write a single info file and check key suffixes, value
// types, a folder with a reserved name, and the bundle URL. Each test builds its own temporary
// tree and puts the info files in place before it creates the bundle.
struct InfoFileCase {
  const char *name;
  std::vector<std::pair<std::string, std::string>> files;  // relative to I.bundle
  const char *expected;                                    // CFBundleName; null: none
};

const InfoFileCase kInfoFiles[] = {
    {"PlatformFileFirst",
     {{"Contents/Info.plist", InfoPlist({{"CFBundleName", "plain"}})},
      {"Contents/Info-macos.plist", InfoPlist({{"CFBundleName", "macos"}})}},
     "macos"},
    // A broken platform file is not made up for by the plain one.
    {"BrokenPlatformFileNoFallback",
     {{"Contents/Info.plist", InfoPlist({{"CFBundleName", "plain"}})},
      {"Contents/Info-macos.plist", "<plist><dict>"}},
     nullptr},
    {"OnlyPlain", {{"Contents/Info.plist", InfoPlist({{"CFBundleName", "plain"}})}}, "plain"},
    // Found whatever its case, read by its usual name: on a case-sensitive disk, nothing.
    {"OtherCaseIsNotRead", {{"Contents/info.plist", InfoPlist({{"CFBundleName", "lower"}})}}, nullptr},
    // The platform key replaces the plain one.
    {"PlatformKeyReplaces",
     {{"Contents/Info.plist", InfoPlist({{"CFBundleName", "plain"}, {"CFBundleName-macos", "macos"}})}},
     "macos"},
};

class InfoFileTest : public ::testing::TestWithParam<InfoFileCase> {};

TEST_P(InfoFileTest, ReadsTheRightFile) {
  const InfoFileCase &c = GetParam();
  TempTree tree;
  tree.MakeDirectory("I.bundle/Contents");
  for (const auto &[path, content] : c.files) tree.Write("I.bundle/" + path, content);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("I.bundle")));
  ASSERT_TRUE(bundle);
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  // The dictionary has to exist in every case, also when the info file is broken or goes unread;
  // only the key is missing then.
  ASSERT_NE(info, nullptr);
  const std::optional<std::string> name = TextOf(CFDictionaryGetValue(info, kCFBundleNameKey));
  // A null expectation must stay out of the comparison in the other branch, since comparing a
  // string with a null char pointer is undefined.
  if (c.expected == nullptr) {
    EXPECT_EQ(name, std::nullopt);
  } else {
    EXPECT_EQ(name, c.expected);
  }
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, InfoFileTest, ::testing::ValuesIn(kInfoFiles),
                         [](const ::testing::TestParamInfo<InfoFileCase> &info) { return info.param.name; });

// Loads one dictionary that mixes plain and suffixed keys and checks what is left of each. A
// -macos key moves to its plain name, replacing any value there, and a -macosx key is dropped,
// while -ios and ~ipad keys stay as written. CFBundleIdentifier is the exception: its -macos form
// is dropped and the plain value stays.
TEST(InfoKeysTest, MacosKeysReplaceOtherPlatformsGo) {
  TempTree tree;
  tree.Write("K.bundle/Contents/Info.plist", InfoPlist({{"NSFoo", "plain"},
                                                        {"NSFoo-macos", "mac"},
                                                        {"NSBar-macosx", "other platform"},
                                                        {"NSBar", "kept"},
                                                        {"NSBaz-ios", "kept as it is"},
                                                        {"NSQux~ipad", "kept too"},
                                                        {"CFBundleIdentifier", "org.kqz.keys"},
                                                        {"CFBundleIdentifier-macos", "org.kqz.not"},
                                                        {"A-b-macos", "last dash"},
                                                        {"NSQuux-macos-2", "a suffix after"},
                                                        {"X-macos", "short"}}));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("K.bundle")));
  ASSERT_TRUE(bundle);
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  // A nullopt means the key must be absent. "A-b-macos" is cut at its last dash and leaves "A-b",
  // not "A"; "NSQuux-macos-2" ends in "-2", which is no platform suffix, so the key stays whole
  // and no "NSQuux" appears.
  const std::pair<const char *, std::optional<std::string>> expected[] = {
      {"NSFoo", "mac"},
      {"NSFoo-macos", std::nullopt},
      {"NSBar-macosx", std::nullopt},
      {"NSBar", "kept"},
      {"NSBaz-ios", "kept as it is"},
      {"NSQux~ipad", "kept too"},
      {"CFBundleIdentifier", "org.kqz.keys"},
      {"CFBundleIdentifier-macos", std::nullopt},
      // The last '-' starts the suffix, wherever it lies.
      {"A-b", "last dash"},
      {"A-b-macos", std::nullopt},
      {"A", std::nullopt},
      {"NSQuux-macos-2", "a suffix after"},
      {"NSQuux", std::nullopt},
      {"X", "short"},
  };
  for (const auto &[key, value] : expected) {
    Held<CFStringRef> name(NewString(key));
    EXPECT_EQ(TextOf(CFDictionaryGetValue(info, name.get())), value) << key;
  }
}

// The identifier is the stored value of any type; the development region
// only a non-empty string.
TEST(InfoKeysTest, IdentifierAsStoredRegionOnlyANonEmptyString) {
  struct Case {
    const char *name;
    const char *value;  // the XML of the value stored under both keys
    bool identifier;    // CFBundleGetIdentifier answers the stored value
    bool region;        // CFBundleGetDevelopmentRegion answers it
  };
  const Case cases[] = {
      {"string", "<string>en</string>", true, true},
      {"empty string", "<string></string>", true, false},
      {"number", "<integer>7</integer>", true, false},
      {"array", "<array><string>en</string></array>", true, false},
  };
  for (const Case &c : cases) {
    TempTree tree;
    // The XML is put together by hand because a case may store a number or an array, while
    // InfoPlist is given pairs of strings.
    tree.Write(
        "V.bundle/Info.plist",
        std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>") +
            c.value + "<key>CFBundleDevelopmentRegion</key>" + c.value + "</dict></plist>");
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("V.bundle")));
    ASSERT_TRUE(bundle) << c.name;
    CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
    // These are the stored objects themselves. The checks below compare pointers, so an equal copy
    // would not pass.
    const void *identifier = CFDictionaryGetValue(info, kCFBundleIdentifierKey);
    const void *region = CFDictionaryGetValue(info, kCFBundleDevelopmentRegionKey);
    // Without this, a value that failed to load would let the identifier check pass by comparing
    // null with null.
    ASSERT_NE(identifier, nullptr) << c.name;
    EXPECT_EQ(CFBundleGetIdentifier(bundle.get()), c.identifier ? identifier : nullptr) << c.name;
    // Only the first case answers a region: the number 7 comes back from CFBundleGetIdentifier as
    // stored, but gives null here.
    EXPECT_EQ(CFBundleGetDevelopmentRegion(bundle.get()), c.region ? region : nullptr) << c.name;
  }
}

// A flat folder named like an inner folder has no info file of its own.
TEST(InfoKeysTest, FlatInnerFolderNameHasNoInfo) {
  TempTree tree;
  tree.Write("Resources/Info.plist", InfoPlist({{"CFBundleName", "inner"}}));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("Resources")));
  ASSERT_TRUE(bundle);
  // The file on disk does hold a name, so a null here shows that it was not read, and not that the
  // key was left out.
  EXPECT_EQ(CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), kCFBundleNameKey), nullptr);
}

// Creates a bundle through a URL with a detour in its path. The URL must come back with the detour
// kept, while the bundle's identity and the folders derived from it go by the plain path.
TEST(BundleUrlTest, KeepsThePathAsGiven) {
  TempTree tree;
  tree.Write("U.bundle/Contents/Info.plist", InfoPlist({{"CFBundleIdentifier", "org.kqz.url"}}));
  // This folder has to exist for the file system to walk "other/.." on the way to U.bundle.
  tree.MakeDirectory("other");
  const std::string given = "file://" + tree.root() + "/other/../U.bundle";
  Held<CFStringRef> text(NewString(given));
  Held<CFURLRef> url(CFURLCreateWithString(nullptr, text.get(), nullptr));
  ASSERT_TRUE(url);
  Held<CFBundleRef> bundle(CFBundleCreate(nullptr, url.get()));
  ASSERT_TRUE(bundle);
  Held<CFURLRef> bundleUrl(CFBundleCopyBundleURL(bundle.get()));
  // The one change allowed is the closing slash that marks a directory: ".../other/../U.bundle"
  // becomes ".../other/../U.bundle/".
  EXPECT_EQ(TextOf(CFURLGetString(bundleUrl.get())), given + "/");
  // The same folder by its plain path is the same bundle.
  Held<CFBundleRef> again(CreateBundleAt(tree.Path("U.bundle")));
  // The first bundle is still held at this point, so creating it again must give the very same
  // object, not a second one for the folder.
  EXPECT_EQ(again.get(), bundle.get());
  Held<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle.get()));
  // No Resources folder was made in this tree, so the URL follows from the bundle's layout and
  // does not show that the folder exists.
  EXPECT_EQ(bundle_test::PathOf(resources.get()), tree.Path("U.bundle/Contents/Resources"));
}

}  // namespace
