// `kqz-host inspect --localized` on table entries that are not strings (the
// framework returns them as stored): the tool, through the plug-in, answers
// with the fall-back of a missing key.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tool_runner.h"

namespace tooltest {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway Syntax.bundle whose tables mix one plain string with an array, a dictionary,
// data and a plural rule, then asks for the entries in a single run of the tool and compares the
// JSON answers. SetUp has to come before any use of bundle(), since root_ is empty until mkdtemp
// has made the directory.
class NonStringEntries : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kqz-tool-XXXXXX").string();
    // mkdtemp rewrites the X's in place, so it needs the string's own writable buffer, and root_
    // can take the path afterwards but not before.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(bundle());
    std::ofstream(bundle() / "Localizable.strings")
        << "\"Arr\" = (\"a\", \"b\"); \"Dict\" = { k = v; }; \"Data\" = <0102>; \"Str\" = \"text\";\n";
    std::ofstream(bundle() / "Localizable.stringsdict") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Plural</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@n@</string></dict>
</dict></plist>)";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path bundle() const { return root_ / "Syntax.bundle"; }

 private:
  fs::path root_;
};

TEST_F(NonStringEntries, AnswerWithTheValueOrTheKey) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Arr=FB", "FB"}, {"Dict=FB", "FB"},    {"Data=FB", "FB"}, {"Plural=FB", "FB"},
      {"Arr", "Arr"},   {"Plural", "Plural"}, {"Str=FB", "text"}};
  std::vector<std::string> args = {"inspect", bundle().string(), "--json"};
  for (const auto &c : cases) {
    args.push_back("--localized");
    args.push_back(c.first);
  }
  const testjson::Json localized = RunJson(args)["localized"];
  // The member name is the query as written, so "Arr=FB" and "Arr" are two members with separate
  // answers.
  for (const auto &c : cases) EXPECT_EQ(localized[c.first].text, c.second) << c.first;
}

}  // namespace
}  // namespace tooltest
