// kqz-host's failures: exit code, the one line on standard error, nothing on
// standard output, and no crash.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "framework_rules.h"
#include "tool_runner.h"

namespace tooltest {
namespace {

// Runs the tool as a separate process with arguments that must fail and checks what it leaves
// behind: signal, exit code, standard error and standard output. Where the wording is the tool's
// own, the whole line is compared; where the system's loader or a parser supplies the reason, only
// the fixed part is. The last test makes its own broken bundle in a temporary folder and expects
// success with a complaint.
struct ErrorCase {
  const char *name;
  std::vector<std::string> args;
  int exitCode;
  std::string line;  // the whole of standard error
};

class ErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTest, SaysWhatIsWrongOnOneLine) {
  const testrun::Outcome run = RunTool(GetParam().args);
  // A crash and a failed start both give exit code -1; the signal tells them apart.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_EQ(run.err, GetParam().line);
  EXPECT_EQ(run.out, "");
}

// The std::string makes + join text. These constants stand above the suites that use them because
// globals in one source file are initialised from top to bottom.
const std::string kNotABundleFile = std::string(KQZ_EXAMPLES_DIR) + "/Sample.app/Contents/Info.plist";
const std::string kMissing = std::string(KQZ_EXAMPLES_DIR) + "/NoSuch.app";
const std::string kTextPlugin = std::string(KQZ_EXAMPLES_DIR) + "/Sample.app/Contents/PkgInfo";

// Exit code 2 goes with a command line that cannot be understood and points to --help; 1 goes with
// a well-formed command whose path is no bundle. The names become test name suffixes, so they must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Tool, ErrorTest,
    testing::Values(
        ErrorCase{"UnknownOption",
                  {"inspect", "--verbose"},
                  2,
                  "unknown option: --verbose (see kqz-host --help)\n"},
        ErrorCase{"BadVersion",
                  {"interface", "--host-version", "twenty"},
                  2,
                  "bad host version: twenty (see kqz-host --help)\n"},
        ErrorCase{
            "NoCommand",
            {},
            2,
            "no command given (interface, inspect, get, localized or resource) (see kqz-host --help)\n"},
        ErrorCase{
            "MissingValue", {"inspect", "--key"}, 2, "option --key needs a value (see kqz-host --help)\n"},
        ErrorCase{"MissingPath", {"inspect", kMissing}, 1, "not a bundle: " + kMissing + "\n"},
        ErrorCase{"MissingPathOldHost",
                  {"inspect", kMissing, "--host-version", "2011.0"},
                  1,
                  "not a bundle: " + kMissing + "\n"},
        ErrorCase{
            "FileIsNotABundle", {"inspect", kNotABundleFile}, 1, "not a bundle: " + kNotABundleFile + "\n"}),
    [](const testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

struct PluginCase {
  const char *name;
  std::string path;
};

class BadPluginTest : public testing::TestWithParam<PluginCase> {};

// The reason comes from the loader; the line names the file and says why.
TEST_P(BadPluginTest, SaysWhyThePluginCannotBeLoaded) {
  // Both commands have to load the plug-in first, so both must fail in the same way.
  for (const char *command : {"interface", "inspect"}) {
    const testrun::Outcome run = RunTool({command, "--plugin", GetParam().path});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 1) << command;
    const std::string prefix = "cannot load plug-in " + GetParam().path + ": ";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    // The 1 is for the final newline: a line that ended right after the colon and blank would have
    // exactly that size and fail.
    EXPECT_GT(run.err.size(), prefix.size() + 1) << "no reason given: " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Three different load failures: a file that is no library, a path with nothing there, and a
// library that loads but lacks the entry point.
INSTANTIATE_TEST_SUITE_P(Tool, BadPluginTest,
                         testing::Values(PluginCase{"NotALibrary", kTextPlugin},
                                         PluginCase{"Missing", std::string(KQZ_EXAMPLES_DIR) + "/libNone.so"},
                                         PluginCase{"LibraryWithoutEntryPoint", KQZ_NOT_A_PLUGIN_PATH}),
                         [](const testing::TestParamInfo<PluginCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(Tool, HelpAndVersionSucceedOnStandardOutput) {
  const testrun::Outcome help = RunTool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("kqz-host inspect [BUNDLE]"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const testrun::Outcome version = RunTool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("kqz-host ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace tooltest

namespace tooltest {
namespace {

// A broken info file does not look like none: why it was not read is on
// standard error, and the bundle is still inspected.
TEST(Tool, ABrokenInfoFileIsReportedOnStandardError) {
  // mkdtemp overwrites the six X in place, so the name must be in a writable buffer, and folder
  // holds the real path afterwards.
  std::string folder = (std::filesystem::path(testing::TempDir()) / "kqz-broken-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::filesystem::path root = std::filesystem::path(folder) / "Broken.app";
  std::filesystem::create_directories(root / "Contents");
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the tool starts. The key has no value after it, which is the error expected below.
  std::ofstream(root / "Contents" / "Info.plist") << "<plist><dict><key>k</key></dict></plist>";
  const testrun::Outcome run = RunTool({"inspect", root.string(), "--json"});
  // The output is already held in run, so the folder can go before the checks.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string why = framework_rules::kParseErrorsInTheStandInsLog
                              ? (root / "Contents" / "Info.plist").string() +
                                    ": not read as a property list: a key without its value on line 1"
                              : std::string("There was an error parsing the Info.plist");
  EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tooltest
