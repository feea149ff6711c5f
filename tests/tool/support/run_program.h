// Runs a program to its end with a controlled environment and captures its
// exit code, standard output and standard error.
#ifndef KQZ_TESTS_TOOL_RUN_PROGRAM_H
#define KQZ_TESTS_TOOL_RUN_PROGRAM_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testrun {

struct Outcome {
  int exitCode = -1;  // -1: did not exit normally (a signal), or could not start
  int signal = 0;
  std::string out;
  std::string err;
};

// A variable to set, or (no value) to remove from the inherited environment.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

Outcome Run(const std::string &program, const std::vector<std::string> &args,
            const std::vector<EnvChange> &env = {}, const std::string &workingDir = {});

}  // namespace testrun

#endif
