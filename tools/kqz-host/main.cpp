// kqz-host: parses the command line and runs one command; nothing escapes as a crash.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "help_text.h"
#include "inspect_command.h"
#include "interface_command.h"
#include "log_sink.h"
#include "options.h"

namespace {

int Run(const kqzhost::Options &options) {
  using kqzhost::Command;
  const kqzhost::StandardErrorLog log;
  switch (options.command) {
    case Command::kInterface:
      return kqzhost::RunInterface(options, std::cout, std::cerr);
    case Command::kInspect:
      return kqzhost::RunInspect(options, std::cout, std::cerr);
    case Command::kNone:
      break;
  }
  return kqzhost::kExitUsage;
}

}  // namespace

int main(int argc, char **argv) {
  try {
    const kqzhost::ParsedOptions parsed =
        kqzhost::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
      std::cerr << parsed.error << " (see kqz-host --help)\n";
      return kqzhost::kExitUsage;
    }
    if (parsed.options.help) {
      std::cout << kqzhost::HelpText();
      return kqzhost::kExitOk;
    }
    if (parsed.options.version) {
      std::cout << kqzhost::VersionText();
      return kqzhost::kExitOk;
    }
    return Run(parsed.options);
  } catch (const std::exception &e) {
    std::cerr << "internal error: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "internal error\n";
  }
  return kqzhost::kExitFailure;
}
