// kqz-host as scripts use it: a write that fails is a failure, the value-only
// commands print the answer alone (or fail when there is none), names with
// '@' and '=' are reachable, and what a bundle holds cannot forge the output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework_rules.h"
#include "tool_runner.h"

namespace tooltest {
namespace {

using testjson::Json;

// A bundle whose Info.plist holds the keys a script finds awkward and the
// ones a hostile bundle would write; removed when the test ends.
class OddBundle {
 public:
  OddBundle() {
    // The process id keeps test programs that run side by side apart. Two of these objects alive
    // in one process would share the directory, and the first to go would delete it for the other.
    root_ = std::filesystem::temp_directory_path() / ("kqz-odd-" + std::to_string(getpid()));
    std::filesystem::create_directories(root_ / "Odd.app/Contents");
    // The plist parser decodes the character references: &#10; puts a line end inside a key, so a
    // raw print would show a second row that looks like CFBundleName, and &#27; puts an ESC byte
    // in front of "[2J". The stream is a temporary, so the file is flushed and closed at the end
    // of this statement, before the tool reads it.
    std::ofstream(root_ / "Odd.app/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>a@b=c.d</key><string>marks</string>\n"
           "<key>Evil&#10;  CFBundleName</key><string>forged</string>\n"
           "<key>&#27;[2J</key><string>escape</string>\n"
           "<key>CFBundleName</key><string>Odd</string>\n"
           "</dict></plist>\n";
  }
  ~OddBundle() {
    std::error_code ignored;
    // The overload with an error_code reports a failed removal there instead of throwing, and an
    // exception leaving a destructor would end the test program.
    std::filesystem::remove_all(root_, ignored);
  }
  std::string path() const { return (root_ / "Odd.app").string(); }

 private:
  std::filesystem::path root_;
};

// The tool with its standard output on /dev/full.
testrun::Outcome RunToFullDisk(const std::vector<std::string> &args) {
  // With sh -c the word after the script becomes $0 and the rest become "$@", so the arguments
  // reach the tool without being split or expanded. Opening /dev/full succeeds and writing to it
  // fails as on a full disk. Because of exec the exit code is the tool's own.
  std::vector<std::string> all = {"-c", "exec \"$0\" \"$@\" > /dev/full", KQZ_TOOL_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return testrun::Run("/bin/sh", all, {{"KQZDEBUG", {}}, {"LANGUAGE", {}}});
}

// The parameter is the argument list given to the tool.
class WriteFailureTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(WriteFailureTest, ExitsNonZeroWithAMessage) {
  const testrun::Outcome run = RunToFullDisk(GetParam());
  // Exit 1 is the code for a failure and 2 the one for a wrong command line, so a script can tell
  // a lost answer from a mistyped one.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("kqz-host: cannot write the output"), std::string::npos) << run.err;
}

// Long and short outputs are both listed: a text as short as that of --version fits in a stream
// buffer, where a failed write does not show until the stream is flushed.
INSTANTIATE_TEST_SUITE_P(Tool, WriteFailureTest,
                         testing::Values(std::vector<std::string>{"interface"},
                                         std::vector<std::string>{"interface", "--json"},
                                         std::vector<std::string>{"inspect", kSampleApp},
                                         std::vector<std::string>{"get", kSampleApp, "CFBundleName"},
                                         std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"--version"}));

// One command line and its exact outcome. Both streams are compared whole, so a stray message on
// either one fails the case.
struct ValueCase {
  std::vector<std::string> args;
  int exitCode;
  std::string out;  // the whole standard output
  std::string err;  // the whole standard error
};

class ValueCommandTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueCommandTest, PrintsTheAnswerAloneOrFails) {
  const testrun::Outcome run = RunTool(GetParam().args);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, GetParam().err);
}

// kSampleApp is an inline variable defined earlier in this translation unit, so it is initialized
// before this constant reads it.
const std::string kResources = FileURL(kSampleApp) + "/Contents/Resources/";

// Failing rows expect nothing on standard output and one line on standard error with the key, name
// or path as typed. Rows that depend on the framework take their expectation from framework_rules.
// The German menu title is split after \x96 because a hex escape takes in all hex digits that
// follow, and the f's of "ffnen" would join it.
INSTANTIATE_TEST_SUITE_P(
    Tool, ValueCommandTest,
    testing::Values(
        ValueCase{{"get", kSampleApp, "CFBundleName"}, 0, "Sample\n", ""},
        ValueCase{{"get", kSampleApp, "SampleEnabled"}, 0, "true\n", ""},
        ValueCase{{"get", kSampleApp, "SampleLimits"}, 0, "{\"MaxItems\": 42, \"Ratio\": 0.5}\n", ""},
        framework_rules::kInfoDictionaryHasItsURL ? ValueCase{{"get", kSampleApp, "CFBundleInfoPlistURL"},
                                                              0,
                                                              FileURL(kSampleApp) + "/Contents/Info.plist\n",
                                                              ""}
                                                  : ValueCase{{"get", kSampleApp, "CFBundleInfoPlistURL"},
                                                              1,
                                                              "",
                                                              "no value for key: CFBundleInfoPlistURL\n"},
        ValueCase{{"get", kSampleApp, "Missing"}, 1, "", "no value for key: Missing\n"},
        ValueCase{{"localized", kSampleApp, "Greeting"}, 0, "Hello\n", ""},
        // The option sets LANGUAGE, which an installed framework does not read.
        ValueCase{{"localized", kSampleApp, "Greeting", "--localization", "de"},
                  0,
                  framework_rules::kLanguagesFromTheEnvironment ? "Hallo\n" : "Hello\n",
                  ""},
        ValueCase{{"localized", kSampleApp, "Open", "--table", "Menu", "--localization", "de"},
                  0,
                  framework_rules::kLanguagesFromTheEnvironment ? "\xC3\x96"
                                                                  "ffnen\xE2\x80\xA6\n"
                                                                : "Open\xE2\x80\xA6\n",
                  ""},
        ValueCase{{"localized", kSampleApp, "Missing"}, 1, "", "no localized string for key: Missing\n"},
        ValueCase{{"localized", kSampleApp, "Greeting", "--table", "Menu"},
                  1,
                  "",
                  "no localized string for key: Greeting\n"},
        ValueCase{{"resource", kSampleApp, "Greeting.txt"}, 0, kResources + "Greeting.txt\n", ""},
        ValueCase{{"resource", kSampleApp, "Guide", "--type", "txt", "--subdir", "Docs"},
                  0,
                  kResources + "Docs/Guide.txt\n",
                  ""},
        ValueCase{{"resource", kSampleApp, "Welcome.txt", "--localization", "de"},
                  0,
                  kResources + "de.lproj/Welcome.txt\n",
                  ""},
        ValueCase{{"resource", kSampleApp, "Nope.txt"}, 1, "", "no resource: Nope.txt\n"},
        ValueCase{{"get", "/nonexistent/kqz", "CFBundleName"}, 1, "", "not a bundle: /nonexistent/kqz\n"}));

TEST(Tool, ValueCommandsReachKeysHoldingAtAndEquals) {
  const OddBundle bundle;
  // The get command takes its key whole, while the --localized form of inspect would split the
  // same text at '=' and '@'.
  const testrun::Outcome run = RunTool({"get", bundle.path(), "a@b=c.d"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "marks\n");
}

TEST(Tool, InspectLocalizedFollowsTheLocalizationOption) {
  const Json doc =
      RunJson({"inspect", kSampleApp, "--json", "--localized", "Greeting", "--localization", "de"});
  // The option sets LANGUAGE, which an installed framework does not read.
  EXPECT_EQ(doc["localized"]["Greeting"].text,
            framework_rules::kLanguagesFromTheEnvironment ? "Hallo" : "Hello");
}

// A key holding a line end and an escape sequence stays on its own row, escaped.
TEST(Tool, TextOutputEscapesKeysFromTheBundle) {
  // The bundle has to stay in scope until the run is over, since its destructor deletes the
  // directory.
  const OddBundle bundle;
  const testrun::Outcome run = RunTool({"inspect", bundle.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  // The doubled backslash in the source is a single one in the output: the line end inside the key
  // appears as the two characters \n, and the rest of the key follows on the same row.
  EXPECT_NE(run.out.find("  Evil\\n  CFBundleName  \"forged\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  \\u001b[2J"), std::string::npos) << run.out;
  // The same text after a real line end would be the forged row. The bundle's true CFBundleName
  // row holds "Odd" and does not match.
  EXPECT_EQ(run.out.find("\n  CFBundleName  \"forged\""), std::string::npos) << run.out;
}

// Two keys that differ only in bytes that are no UTF-8 are two members.
TEST(Tool, JsonKeepsNamesThatDifferOnlyInBadBytesApart) {
  // The bytes FF and FE occur in no UTF-8 text. Replacing each with U+FFFD would give both keys
  // the same name, and the two answers could no longer be told apart.
  const Json values =
      RunJson({"inspect", kSampleApp, "--json", "--key", "K\xFF", "--key", "K\xFE"})["values"];
  // An assertion and not an expectation, because the next line indexes both members.
  ASSERT_EQ(values.members.size(), 2u);
  EXPECT_NE(values.members[0].first, values.members[1].first);
}

}  // namespace
}  // namespace tooltest
