// `kqz-host interface` end to end: what reached the host at module and old hosts.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "tool_runner.h"

namespace tooltest {
namespace {

using testjson::Json;

// Runs the interface command at various host versions and checks what the plug-in registered,
// first as JSON and then as text. Two expected lists cover the hosts that take modules and those
// that get class extensions and single global methods. Later tests go into flags, declarations and
// properties by index, relying on the order that the list test establishes. The rest covers how
// the host version and the debug switch are shown.
struct Arrival {
  std::string kind;
  std::string name;  // or the declaration, for a global method
};

struct HostCase {
  std::string version;
  // The version the plug-in reports to this host; it varies with the host's version.
  int pluginVersion;
  std::vector<Arrival> arrivals;
};

const std::vector<Arrival> kModuleHost = {{"module", "ApplicationCFBundleExtensionKQZ"},
                                          {"module", "ConsoleApplicationCFBundleExtensionKQZ"},
                                          {"class", "CFBundleKQZ"},
                                          {"module", "CFBundleGlobalsKQZ"}};
// The first three entries mirror the module list. The six global methods then arrive one by one,
// where a module host gets them inside CFBundleGlobalsKQZ.
const std::vector<Arrival> kOldHost = {
    {"classExtension", "Application"},
    {"classExtension", "ConsoleApplication"},
    {"class", "CFBundleKQZ"},
    {"method", "kCFBundleKQZTypeID as integer"},
    {"method", "CreateBundleKQZ(url as CFURLKQZ) as CFBundleKQZ"},
    {"method", "CreateBundleKQZ(file as folderitem) as CFBundleKQZ"},
    {"method", "GetBundleWithIdentifierKQZ(id as CFStringKQZ) as CFBundleKQZ"},
    {"method", "GetAllBundlesKQZ as CFArrayKQZ"},
    {"method", "CreateBundlesFromDirectoryKQZ(url as CFURLKQZ, type as CFStringKQZ) as CFArrayKQZ"}};

class InterfaceTest : public testing::TestWithParam<HostCase> {};

TEST_P(InterfaceTest, ListsWhatArrivedInOrder) {
  const Json doc = RunJson({"interface", "--host-version", GetParam().version, "--json"});
  EXPECT_EQ(doc["pluginVersion"].number, GetParam().pluginVersion);
  EXPECT_EQ(doc["hostVersion"].number, std::stod(GetParam().version));
  const Json &list = doc["registrations"];
  // Stops the test on a different count, because the loop uses the same index in both lists.
  ASSERT_EQ(list.items.size(), GetParam().arrivals.size());
  for (size_t i = 0; i < list.items.size(); ++i) {
    const Json &item = list[i];
    const Arrival &want = GetParam().arrivals[i];
    EXPECT_EQ(item["kind"].text, want.kind) << i;
    // A global method is identified by its full declaration, which also tells the two
    // CreateBundleKQZ overloads apart; the other kinds have a name.
    EXPECT_EQ(item[want.kind == "method" ? "declaration" : "name"].text, want.name) << i;
    if (want.kind != "method") {
      EXPECT_EQ(item["version"].number, GetParam().pluginVersion) << i;
    }
  }
  EXPECT_TRUE(doc["registrationErrors"].items.empty());
}

// The list does not follow from the plug-in version: 3000.0 gets version 13 like 2021.0, but the
// old list. Version 11 already comes with modules, version 9 does not.
INSTANTIATE_TEST_SUITE_P(Tool, InterfaceTest,
                         testing::Values(HostCase{"2015.0", 13, kModuleHost},
                                         HostCase{"2021.0", 13, kModuleHost},
                                         HostCase{"2013.0", 11, kModuleHost}, HostCase{"2011.0", 9, kOldHost},
                                         HostCase{"3000.0", 13, kOldHost}));

// Shared by the two modules that carry this property. A failed ASSERT leaves only this helper, and
// the calling test goes on. The flags 38 are the 0x26 of the text output.
void ExpectDebuggingProperty(const Json &property) {
  EXPECT_EQ(property["name"].text, "Debugging");
  EXPECT_EQ(property["type"].text, "Boolean");
  EXPECT_EQ(property["flags"].number, 38);
  ASSERT_EQ(property["attributes"].items.size(), 1u);
  EXPECT_EQ(property["attributes"][0]["name"].text, "Hidden");
  // The kind is checked as well, so that an empty string is told from a null.
  EXPECT_EQ(property["attributes"][0]["value"].kind, Json::Kind::kString);
  EXPECT_EQ(property["attributes"][0]["value"].text, "");
}

TEST(Tool, ModuleHostReceivesTheRegistrationTable) {
  const Json doc = RunJson({"interface", "--host-version", "2015.0", "--json"});
  EXPECT_EQ(doc["hostVersion"].numberText, "2015.0");
  // Indexes 0 to 3 follow the order of kModuleHost.
  const Json &app = doc["registrations"][0];
  EXPECT_EQ(app["flags"].number, 4);
  ASSERT_EQ(app["methods"].items.size(), 1u);
  EXPECT_EQ(app["methods"][0]["declaration"].text,
            "MainBundleKQZ(extends ref as Application) as CFBundleKQZ");
  // 528 is 0x210, that is 0x200 plus 0x10; the console method below has 8 plus 0x10. The old
  // host's extensions carry the same 0x200 and 8, without the 0x10.
  EXPECT_EQ(app["methods"][0]["flags"].number, 528);
  ASSERT_EQ(app["properties"].items.size(), 1u);
  ExpectDebuggingProperty(app["properties"][0]);

  const Json &console = doc["registrations"][1];
  ASSERT_EQ(console["methods"].items.size(), 1u);
  EXPECT_EQ(console["methods"][0]["declaration"].text,
            "MainBundleKQZ(extends ref as ConsoleApplication) as CFBundleKQZ");
  EXPECT_EQ(console["methods"][0]["flags"].number, 0x18);

  const Json &cls = doc["registrations"][2];
  EXPECT_EQ(cls["superclass"].text, "CFObjectKQZ");
  EXPECT_EQ(cls["flags"].number, 4);
  EXPECT_EQ(cls["instanceSize"].number, 0);
  // These 24 methods and the 8 shared ones add up to the 32 rows counted in the text output at the
  // end.
  ASSERT_EQ(cls["methods"].items.size(), 24u);
  ASSERT_EQ(cls["sharedMethods"].items.size(), 8u);
  EXPECT_EQ(cls["methods"][0]["declaration"].text, "Constructor");
  EXPECT_EQ(cls["methods"][0]["flags"].number, 0x84);
  EXPECT_EQ(cls["methods"][1]["declaration"].text, "URL as CFURLKQZ");
  EXPECT_EQ(cls["methods"][1]["flags"].number, 4);
  // Index 7 is the last of the eight shared methods, so this pins the end of the table as the
  // checks above pin its start.
  EXPECT_EQ(cls["sharedMethods"][7]["declaration"].text, "MainBundle as CFBundleKQZ");

  const Json &globals = doc["registrations"][3];
  EXPECT_EQ(globals["flags"].number, 4);
  ASSERT_EQ(globals["methods"].items.size(), 6u);
  for (const Json &method : globals["methods"].items) EXPECT_EQ(method["flags"].number, 0x14);
  EXPECT_EQ(globals["methods"][2]["declaration"].text, "CreateBundleKQZ(file as folderitem) as CFBundleKQZ");
  ASSERT_EQ(globals["properties"].items.size(), 1u);
  ExpectDebuggingProperty(globals["properties"][0]);
}

TEST(Tool, OldHostGetsClassExtensionsWithTheirOwnFlags) {
  const Json doc = RunJson({"interface", "--host-version", "2011.0", "--json"});
  const Json &app = doc["registrations"][0];
  EXPECT_EQ(app["flags"].number, 0x200);
  ASSERT_EQ(app["methods"].items.size(), 1u);
  // A class extension already belongs to its class, so the declaration has no extends parameter,
  // unlike the one a module host receives.
  EXPECT_EQ(app["methods"][0]["declaration"].text, "MainBundleKQZ as CFBundleKQZ");
  EXPECT_EQ(app["methods"][0]["flags"].number, 0x200);
  const Json &console = doc["registrations"][1];
  EXPECT_EQ(console["flags"].number, 8);
  EXPECT_EQ(console["methods"][0]["flags"].number, 8);
  // The entries before index 3 are the two extensions and the class; from there on come the global
  // methods.
  for (size_t i = 3; i < doc["registrations"].items.size(); ++i) {
    EXPECT_EQ(doc["registrations"][i]["flags"].number, 4) << i;
  }
}

TEST(Tool, HostWithoutVersionIsShownAsNull) {
  const Json doc = RunJson({"interface", "--host-version", "none", "--json"});
  EXPECT_TRUE(doc.Has("hostVersion"));
  EXPECT_TRUE(doc["hostVersion"].IsNull());
  // A host that cannot tell its version gets the same plug-in version as 2011.0.
  EXPECT_EQ(doc["pluginVersion"].number, 9);
}

struct ShownVersion {
  std::string given;
  std::string json;  // numberText, or "null"
  std::string line;  // the "host version" line of the text output
};

class ShownVersionTest : public testing::TestWithParam<ShownVersion> {};

// Each version shows as given; JSON, which has no NaN or infinity, gives null
// there, and hostVersionAsGiven keeps them apart.
TEST_P(ShownVersionTest, AsGiven) {
  const ShownVersion &c = GetParam();
  const Json doc = RunJson({"interface", "--host-version", c.given, "--json"});
  // A null has no digits, so it is mapped to the word null to compare both forms with one string.
  EXPECT_EQ(doc["hostVersion"].IsNull() ? "null" : doc["hostVersion"].numberText, c.json);
  EXPECT_EQ(doc["hostVersionAsGiven"].text, c.given == "none" ? "none" : c.given);
  const testrun::Outcome text = RunTool({"interface", "--host-version", c.given});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // Only the first line is compared. The four blanks come from the longer label plugin version: 14
  // columns plus 2, less the 12 of host version.
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "host version    " + c.line);
}

// JSON shows the double, text shows what was typed: 2015 gives 2015.0 and 2015. 1e-400 is too
// small for a double and becomes 0, 1e999 is too large and becomes infinity; the text then adds
// the value reported. 1e-300 still fits and needs no such note.
INSTANTIATE_TEST_SUITE_P(
    Tool, ShownVersionTest,
    testing::Values(ShownVersion{"2015.0", "2015.0", "2015.0"}, ShownVersion{"2015", "2015.0", "2015"},
                    ShownVersion{"inf", "null", "inf"}, ShownVersion{"-inf", "null", "-inf"},
                    ShownVersion{"nan", "null", "nan"},
                    ShownVersion{"none", "null", "none (the host cannot tell its version)"},
                    ShownVersion{"1e-300", "1e-300", "1e-300"},
                    ShownVersion{"1e-400", "0.0", "1e-400 (reported as 0.0)"},
                    ShownVersion{"1e999", "null", "1e999 (reported as inf)"}));

struct DebugCase {
  std::vector<std::string> extra;
  std::string version;
  // kBool where the switch can be read, kNull where the host has none to read.
  Json::Kind kind;
  bool on;
};

class DebugSwitchTest : public testing::TestWithParam<DebugCase> {};

// --debug must reach the plug-in before its load reads KQZDEBUG.
TEST_P(DebugSwitchTest, DebugOptionTurnsTheSwitchOnAtLoad) {
  std::vector<std::string> args = {"interface", "--json", "--host-version", GetParam().version};
  args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
  const Json doc = RunJson(args);
  // The kind comes first because the old host's null also expects false below; the boolean alone
  // could not tell it from a switch that is off.
  ASSERT_EQ(doc["debugging"].kind, GetParam().kind);
  EXPECT_EQ(doc["debugging"].boolean, GetParam().on);
}

// The old host receives no module, and the modules are what carry the Debugging property, so even
// --debug shows null there.
INSTANTIATE_TEST_SUITE_P(Tool, DebugSwitchTest,
                         testing::Values(DebugCase{{}, "2021.0", Json::Kind::kBool, false},
                                         DebugCase{{"--debug"}, "2021.0", Json::Kind::kBool, true},
                                         DebugCase{{"--debug"}, "2011.0", Json::Kind::kNull, false}));

TEST(Tool, HumanOutputAlignsDeclarationsUnderEachHeading) {
  const testrun::Outcome run = RunTool({"interface", "--host-version", "2015.0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("plugin version  13\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("module ApplicationCFBundleExtensionKQZ  (version 13, flags 0x4)\n"),
            std::string::npos)
      << run.out;
  // The property's flags word as the tables write it.
  EXPECT_NE(run.out.find("  property 0x26  Debugging as Boolean  Hidden="), std::string::npos) << run.out;
  // In the class block every declaration starts in one column.
  const auto begin = run.out.find("class CFBundleKQZ");
  ASSERT_NE(begin, std::string::npos) << run.out;
  // Starts on the line after the class heading, so the heading itself is not taken for a row.
  std::istringstream lines(run.out.substr(run.out.find('\n', begin) + 1));
  std::optional<size_t> column;
  int rows = 0;
  // Rows are indented by two blanks; the first line without them is the next heading and ends the
  // block.
  for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
    // "  method 0x4    URL as CFURLKQZ": the declaration follows the flags word, in hex.
    std::istringstream fields(line);
    std::string kind;
    unsigned flags = 0;
    std::string flagsWord;
    ASSERT_TRUE(fields >> kind >> flagsWord) << line;
    ASSERT_EQ(flagsWord.rfind("0x", 0), 0u) << line;
    // Base 16 accepts the 0x prefix, so the word can be passed whole.
    flags = static_cast<unsigned>(std::stoul(flagsWord, nullptr, 16));
    EXPECT_NE(flags, 0u) << line;
    EXPECT_TRUE(kind == "method" || kind == "shared") << line;
    // After the two reads the stream stands right behind the flags word. In the example above that
    // is position 12, and skipping the blanks gives 16, where URL starts.
    const size_t declaration = line.find_first_not_of(' ', static_cast<size_t>(fields.tellg()));
    // The first row sets the column that the others must match, so the test holds no fixed width.
    if (!column) column = declaration;
    EXPECT_EQ(declaration, *column) << line;
    ++rows;
  }
  // Guards against a loop that ended early or never ran, in which case the checks inside would
  // prove nothing.
  EXPECT_EQ(rows, 32);
}

}  // namespace
}  // namespace tooltest
