// `kqz-host inspect` end to end on the sample bundles, at a current and an old
// host (the old one reads the FolderItem's URL path instead of its native path).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "framework_rules.h"
#include "tool_runner.h"

namespace tooltest {
namespace {

using testjson::Json;

// Runs the inspect command on bundles and checks the parsed JSON, or the plain text, against known
// contents. The fixture's parameter is a host version, so each of its tests runs once per version;
// Inspect puts the fixed arguments before those of the test and hands the lot to RunJson.
// Constants in framework_rules choose the expected answer where frameworks differ. Tests that need
// an unusual bundle build it in a private temporary folder and remove it at the end.
class InspectAppTest : public testing::TestWithParam<std::string> {
 protected:
  Json Inspect(std::vector<std::string> args, std::vector<testrun::EnvChange> env = {}) {
    std::vector<std::string> all = {"inspect", kSampleApp, "--json", "--host-version", GetParam()};
    all.insert(all.end(), args.begin(), args.end());
    return RunJson(all, std::move(env));
  }
};

TEST_P(InspectAppTest, AnswersEveryBundleQuery) {
  const Json doc = Inspect({});
  EXPECT_EQ(doc["hostVersion"].number, std::stod(GetParam()));
  const Json &b = doc["bundle"];
  // Folder URLs end in a slash, and so does root, which lets the expected values be joined
  // directly. The executable is a file and has no slash at its end.
  const std::string root = FileURL(kSampleApp) + "/";
  EXPECT_EQ(b["URL"].text, root);
  EXPECT_EQ(b["Identifier"].text, "com.example.sample");
  // Compared as the digits written in the document, so a value printed with a fraction or an
  // exponent would fail.
  EXPECT_EQ(b["Version"].numberText, "19103744");  // "1.2.3" packed as 0x01238000
  EXPECT_EQ(b["DevelopmentRegion"].text, "en");
  EXPECT_EQ(b["ResourceDirectory"].text, root + "Contents/Resources/");
  EXPECT_EQ(b["PrivateFrameworksDirectory"].text, root + "Contents/Frameworks/");
  EXPECT_EQ(b["SharedFrameworksDirectory"].text, root + "Contents/SharedFrameworks/");
  EXPECT_EQ(b["SupportFilesDirectory"].text, root + "Contents/");
  EXPECT_EQ(b["BuiltInPlugInsDirectory"].text, root + "Contents/PlugIns/");
  // Looked for in Contents/ under the platform's name: the sample has MacOS/ only.
  if (std::string(framework_rules::kExecutablesFolder) == "MacOS") {
    EXPECT_EQ(b["ExecutableFile"].text, root + "Contents/MacOS/Sample");
  } else {
    EXPECT_TRUE(b["ExecutableFile"].IsNull()) << b["ExecutableFile"].text;
  }
  EXPECT_EQ(b["SharedSupportURL"].text, root + "Contents/SharedSupport/");
  EXPECT_EQ(b["PackageMacType"].text, "APPL");
  EXPECT_EQ(b["PackageMacCreator"].text, "????");
  // The display name is looked up in the localized dictionary, the short version in the plain one.
  EXPECT_EQ(doc["infoDictionary"]["CFBundleShortVersionString"].text, "1.2");
  EXPECT_EQ(doc["localInfoDictionary"]["CFBundleDisplayName"].text, "Sample App");
}

TEST_P(InspectAppTest, WithoutQueriesReadsTheStandardKeysThroughTheKeyConstants) {
  // The document returned by Inspect is gone after this statement; values is an object of its own
  // and stays valid.
  const Json values = Inspect({})["values"];
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CFBundleInfoDictionaryVersion", "6.0"},     {"CFBundleExecutable", "Sample"},
      {"CFBundleIdentifier", "com.example.sample"}, {"CFBundleVersion", "1.2.3"},
      {"CFBundleDevelopmentRegion", "en"},          {"CFBundleName", "Sample"},
      {"CFBundleDisplayName", "Sample App"}};
  // Must stop the test on a mismatch, since the loop indexes members by position. Equal size and
  // equal names at each index also rule out extra keys and a changed order.
  ASSERT_EQ(values.members.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(values.members[i].first, expected[i].first);
    EXPECT_EQ(values.members[i].second["class"].text, "CFStringKQZ") << expected[i].first;
    EXPECT_EQ(values.members[i].second["value"].text, expected[i].second) << expected[i].first;
  }
}

TEST_P(InspectAppTest, TypesEachValueByItsOwnClass) {
  // The --key option may be repeated, and each key gets its own member with a class and a value.
  // Naming keys replaces the standard set that the test above reads.
  const Json values = Inspect({"--key", "SampleEnabled", "--key", "SampleLimits", "--key", "SampleTags",
                               "--key", "SampleChecksum", "--key", "SampleBuildDate", "--key",
                               "CFBundleInfoPlistURL", "--key", "Missing"})["values"];
  EXPECT_EQ(values["SampleEnabled"]["class"].text, "CFBooleanKQZ");
  EXPECT_TRUE(values["SampleEnabled"]["value"].boolean);
  EXPECT_EQ(values["SampleLimits"]["class"].text, "CFDictionaryKQZ");
  // The digits are compared as text, so 42.0 would not pass for the integer 42. The ratio 0.5 is
  // exact in binary, so comparing it as a double is sound.
  EXPECT_EQ(values["SampleLimits"]["value"]["MaxItems"].numberText, "42");
  EXPECT_EQ(values["SampleLimits"]["value"]["Ratio"].number, 0.5);
  EXPECT_EQ(values["SampleTags"]["class"].text, "CFArrayKQZ");
  ASSERT_EQ(values["SampleTags"]["value"].items.size(), 2u);
  EXPECT_EQ(values["SampleTags"]["value"][1].text, "bundle");
  EXPECT_EQ(values["SampleChecksum"]["class"].text, "CFBinaryDataKQZ");
  // JSON has no type for bytes, dates or URLs. These values arrive as strings, and only the class
  // member tells them from real strings.
  EXPECT_EQ(values["SampleChecksum"]["value"].text, "S1FaIQ==");
  EXPECT_EQ(values["SampleBuildDate"]["class"].text, "CFDateKQZ");
  EXPECT_EQ(values["SampleBuildDate"]["value"].text, "2024-05-01T12:30:00Z");
  if (framework_rules::kInfoDictionaryHasItsURL) {
    EXPECT_EQ(values["CFBundleInfoPlistURL"]["class"].text, "CFURLKQZ");
    EXPECT_EQ(values["CFBundleInfoPlistURL"]["value"].text, FileURL(kSampleApp) + "/Contents/Info.plist");
  } else {
    EXPECT_TRUE(values["CFBundleInfoPlistURL"]["class"].IsNull());
  }
  // Has separates a member that is null from one that was left out: a key that is not found must
  // still be listed.
  ASSERT_TRUE(values.Has("Missing"));
  EXPECT_TRUE(values["Missing"]["class"].IsNull());
  EXPECT_TRUE(values["Missing"]["value"].IsNull());
}

struct LocalizedCase {
  std::string query;
  // Empty means that the test adds no LANGUAGE change for this case.
  std::optional<std::string> language;  // LANGUAGE of the tool's environment
  std::string text;
};

TEST_P(InspectAppTest, LocalizedStringsFollowTheFormWritten) {
  // A query is a key, then optionally = and a fallback value, then optionally @ and a table name.
  // Greeting=Hi@Menu therefore looks for Greeting in Menu, does not find it there and answers Hi.
  const std::vector<LocalizedCase> cases = {
      {"Greeting", {}, "Hello"},
      {"Greeting", "de", "Hallo"},
      {"Quote", {}, "She said \"hi\"\tand left."},
      {"Missing", {}, "Missing"},             // not found, no value: the key
      {"Missing=Fallback", {}, "Fallback"},   // not found: the value
      {"Open@Menu", {}, "Open\xE2\x80\xA6"},  // another table
      {"Open@Menu", "de",
       "\xC3\x96"
       "ffnen\xE2\x80\xA6"},
      {"Greeting=Hi@Menu", {}, "Hi"},  // a key the table lacks
  };
  for (const auto &c : cases) {
    std::vector<testrun::EnvChange> env;
    if (c.language) env.push_back({"LANGUAGE", *c.language});
    std::string expected = c.text;
    // Where LANGUAGE has no effect, a case with a language must give the answer of the same query
    // without one: Greeting with de then expects Hello, not Hallo. So each case with a language
    // needs a partner without.
    if (c.language && !framework_rules::kLanguagesFromTheEnvironment) {
      // LANGUAGE is not where the framework looks: the answer without one.
      for (const auto &d : cases) {
        if (d.query == c.query && !d.language) expected = d.text;
      }
    }
    const Json localized = Inspect({"--localized", c.query}, env)["localized"];
    // Answers are filed under the query exactly as it was given, with its fallback and table
    // parts.
    EXPECT_EQ(localized[c.query].text, expected) << c.query << " " << c.language.value_or("");
  }
}

TEST_P(InspectAppTest, ResourceURLsAndTheLocalizationVariant) {
  const std::string resources = FileURL(kSampleApp) + "/Contents/Resources/";
  // For a resource, the part after @ is a subfolder: Guide.txt@Docs is found as Docs/Guide.txt.
  // Welcome.txt has no copy at the top level in these answers and comes from en.lproj.
  const Json plain = Inspect({"--resource", "Greeting.txt", "--resource", "Guide.txt@Docs", "--resource",
                              "Welcome.txt", "--resource", "Nope.txt", "--resources-of-type", "json"});
  EXPECT_EQ(plain["resources"]["Greeting.txt"].text, resources + "Greeting.txt");
  EXPECT_EQ(plain["resources"]["Guide.txt@Docs"].text, resources + "Docs/Guide.txt");
  EXPECT_EQ(plain["resources"]["Welcome.txt"].text, resources + "en.lproj/Welcome.txt");
  // A resource that is not found is listed with null, not dropped.
  ASSERT_TRUE(plain["resources"].Has("Nope.txt"));
  EXPECT_TRUE(plain["resources"]["Nope.txt"].IsNull());
  ASSERT_EQ(plain["resourcesOfType"]["json"].items.size(), 1u);
  EXPECT_EQ(plain["resourcesOfType"]["json"][0].text, resources + "Settings.json");

  // The same name now resolves to de.lproj, with no change to the environment.
  const Json german =
      Inspect({"--localization", "de", "--resource", "Welcome.txt", "--resources-of-type", "txt"});
  EXPECT_EQ(german["resources"]["Welcome.txt"].text, resources + "de.lproj/Welcome.txt");
  std::vector<std::string> urls;
  for (const Json &url : german["resourcesOfType"]["txt"].items) urls.push_back(url.text);
  // The order is part of the check: unlocalized files first, then the one from de.lproj. The
  // English copy and the file in Docs must not appear.
  EXPECT_EQ(urls, (std::vector<std::string>{resources + "Greeting.txt", resources + "Notes.txt",
                                            resources + "de.lproj/Welcome.txt"}));
}

// Each string is used twice, as the --host-version argument and through std::stod as the expected
// number, so it must parse as a number.
INSTANTIATE_TEST_SUITE_P(Tool, InspectAppTest, testing::Values("2021.0", "2011.0"));

TEST(Tool, InspectsTheFrameworkLayoutWithABinaryInfoPlist) {
  const Json doc = RunJson({"inspect", kSampleFramework, "--json", "--key", "CFBundleShortVersionString"});
  const Json &b = doc["bundle"];
  const std::string root = FileURL(kSampleFramework) + "/";
  // Resources sits directly under the framework's root here, without the Contents folder of an
  // application.
  EXPECT_EQ(b["Identifier"].text, "com.example.sample.framework");
  // The digits read 02, 5, 3, then the stage byte 0x20 for d and 05 for its number. The
  // application's plain 1.2.3 has 0x80 and 00 in those places.
  EXPECT_EQ(b["Version"].numberText, "39002117");  // "2.5.3d5" packed as 0x02532005
  EXPECT_EQ(b["ResourceDirectory"].text, root + "Resources/");
  EXPECT_EQ(b["PackageMacType"].text, "FMWK");
  EXPECT_EQ(doc["values"]["CFBundleShortVersionString"]["value"].text, "2.5");
}

TEST(Tool, InspectWithoutBundleUsesTheSampleApplication) {
  const Json doc = RunJson({"inspect", "--json"});
  EXPECT_EQ(doc["bundle"]["Identifier"].text, "com.example.sample");
  // Only the end of the URL is compared, so the test does not depend on the folder the sample is
  // found in.
  EXPECT_TRUE(EndsWith(doc["bundle"]["URL"].text, "/Sample.app/")) << doc["bundle"]["URL"].text;
}

// A path or an argument that is no UTF-8 still gives a valid document: each
// stray byte shows as U+FFFD. (An old host reads the FolderItem's URL path,
// percent-escaped, so the bundle is made even from such a folder name.)
TEST(Tool, BytesThatAreNotUtf8StillGiveValidJson) {
  std::string folder = (std::filesystem::path(testing::TempDir()) / "kqz-bytes-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  // The byte 0xFF cannot occur anywhere in UTF-8, so the folder name is invalid whatever stands
  // around it.
  const std::filesystem::path root = std::filesystem::path(folder) / "Bad\xFF.app";
  std::filesystem::create_directories(root / "Contents");
  std::filesystem::copy_file(std::filesystem::path(kSampleApp) / "Contents" / "Info.plist",
                             root / "Contents" / "Info.plist");
  // 0xC3 opens a two-byte sequence, but the parenthesis cannot continue it. Only the first byte is
  // stray, so the expected key below keeps the parenthesis after U+FFFD.
  const std::vector<std::string> args = {"inspect", root.string(), "--json",      "--host-version", "2011.0",
                                         "--key",   "K\xFE",       "--localized", "\xC3("};
  // On such frameworks the bundle cannot be made, and the error line repeats the path with its raw
  // byte. This branch returns early and so has to remove the folder itself.
  if (!framework_rules::kNonUtf8PathsMakeBundles) {
    const testrun::Outcome run = RunTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "not a bundle: " + root.string() + "\n");
    std::filesystem::remove_all(folder);
    return;
  }
  const Json doc = RunJson(args);
  EXPECT_TRUE(EndsWith(doc["path"].text, "/Bad\xEF\xBF\xBD.app")) << doc["path"].text;
  EXPECT_TRUE(doc["values"].Has("K\xEF\xBF\xBD"));
  EXPECT_TRUE(doc["localized"].Has("\xEF\xBF\xBD("));
  std::filesystem::remove_all(folder);
}

TEST(Tool, HumanOutputShowsNilAsNil) {
  const testrun::Outcome run = RunTool({"inspect", kSampleApp, "--key", "Missing", "--key", "CFBundleName"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The leading newline and two blanks tie the match to a whole row. Names are padded to the
  // longest one, CFBundleName, but the class is followed by just two blanks and forms no aligned
  // column.
  EXPECT_NE(run.out.find("\n  Missing       nil  nil\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  CFBundleName  CFStringKQZ  \"Sample\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  Identifier                  \"com.example.sample\"\n"), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace tooltest

namespace tooltest {
namespace {

struct PackageCase {
  const char *name;
  // A std::string because the content may hold zero bytes, which would end a C string.
  std::string pkgInfo;  // the 8 bytes: type, then creator
  std::string type;     // as UTF-8
  std::string creator;
};

class PackageCodeTest : public testing::TestWithParam<PackageCase> {};

// The four bytes come back whole: zero bytes kept, Mac Roman decoded.
TEST_P(PackageCodeTest, ShowsTheFourCharactersReturned) {
  // A private folder: two runs of the suite at once must not share it.
  std::string folder = (std::filesystem::path(testing::TempDir()) / "kqz-codes-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  // The case's name is part of the bundle's name, so a failing path shows which case it belongs
  // to.
  const std::filesystem::path root =
      std::filesystem::path(folder) / ("Codes-" + std::string(GetParam().name) + ".app");
  std::filesystem::create_directories(root / "Contents");
  // Writing a std::string puts out all eight bytes, zeros included, and binary mode keeps the
  // platform from translating any of them.
  std::ofstream(root / "Contents" / "PkgInfo", std::ios::binary) << GetParam().pkgInfo;
  // The dictionary is valid but empty, so the type and creator can come only from PkgInfo.
  std::ofstream(root / "Contents" / "Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                     "<plist version=\"1.0\"><dict/></plist>\n";
  const Json doc = RunJson({"inspect", root.string(), "--json"});
  EXPECT_EQ(doc["bundle"]["PackageMacType"].text, GetParam().type);
  EXPECT_EQ(doc["bundle"]["PackageMacCreator"].text, GetParam().creator);
  std::filesystem::remove_all(folder);
}

// In Mac Roman 0x8A is a with diaeresis, which takes two bytes in UTF-8: four characters come back
// as five bytes. The literals are split since a, b and c are hex digits and would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Tool, PackageCodeTest,
    testing::Values(PackageCase{"Zero", std::string(8, '\0'), std::string(4, '\0'), std::string(4, '\0')},
                    PackageCase{"MacRoman",
                                "APPL\x8A"
                                "abc",
                                "APPL",
                                "\xC3\xA4"
                                "abc"}),
    [](const testing::TestParamInfo<PackageCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tooltest
