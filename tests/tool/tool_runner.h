// Runs the built kqz-host with a fixed environment: no locale preference (so
// the sample's development region decides) and no KQZDEBUG unless asked.
#ifndef KQZ_TESTS_TOOL_TOOL_RUNNER_H
#define KQZ_TESTS_TOOL_TOOL_RUNNER_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json.h"
#include "run_program.h"

namespace tooltest {

inline const std::string kSampleApp = std::string(KQZ_EXAMPLES_DIR) + "/Sample.app";
inline const std::string kSampleFramework = std::string(KQZ_EXAMPLES_DIR) + "/Sample.framework";

inline testrun::Outcome RunTool(const std::vector<std::string> &args,
                                std::vector<testrun::EnvChange> env = {}) {
  std::vector<testrun::EnvChange> all = {
      {"LANGUAGE", {}}, {"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}, {"KQZDEBUG", {}}};
  all.insert(all.end(), env.begin(), env.end());
  return testrun::Run(KQZ_TOOL_PATH, args, all);
}

// Runs the tool, expects exit 0 and a JSON document on standard output.
inline testjson::Json RunJson(const std::vector<std::string> &args,
                              std::vector<testrun::EnvChange> env = {}) {
  const testrun::Outcome run = RunTool(args, std::move(env));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const testjson::ParseOutcome parsed = testjson::Parse(run.out);
  EXPECT_TRUE(parsed.ok) << parsed.error << "\n" << run.out;
  return parsed.value;
}

// "file://" and the absolute path, for comparing URLs the tool prints.
inline std::string FileURL(const std::string &absolutePath) { return "file://" + absolutePath; }

inline bool EndsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace tooltest

#endif
