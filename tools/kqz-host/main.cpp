// kqz-host: parses the command line and runs one command; nothing escapes as a crash.
#include <cerrno>
#include <cstdio>
#include <cstring>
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
#include "value_command.h"

namespace {

// Runs the command that was parsed and turns its outcome into the exit code of the process. main
// parses first and answers a usage error, help or version itself; otherwise it calls Run. Output
// paths pass their code through Flushed, which replaces it with failure when the output could not
// be written, and an exception ends in the failure code as well.
int Run(const kqzhost::Options &options) {
  using kqzhost::Command;
  // Must be a named object: it then lives until the command has returned, so messages logged
  // during the command's own cleanup are shown too.
  const kqzhost::StandardErrorLog log;
  switch (options.command) {
    case Command::kInterface:
      return kqzhost::RunInterface(options, std::cout, std::cerr);
    case Command::kInspect:
      return kqzhost::RunInspect(options, std::cout, std::cerr);
    case Command::kGet:
    case Command::kLocalized:
    case Command::kResource:
      return kqzhost::RunValueCommand(options, std::cout, std::cerr);
    case Command::kNone:
      break;
  }
  return kqzhost::kExitUsage;
}

}  // namespace

// What was written reached its file: a full disk or a closed descriptor is a
// failure that a script must see, not exit 0.
int Flushed(int code) {
  // Cleared so that a nonzero value below comes from the flushing and not from some earlier call.
  errno = 0;
  std::cout.flush();
  // The stream is flushed before the C buffer beneath it. If the stream has already failed, fflush
  // is skipped and errno keeps the value it has.
  if (std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  const int error = errno;
  std::cerr << "kqz-host: cannot write the output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return kqzhost::kExitFailure;
}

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
      return Flushed(kqzhost::kExitOk);
    }
    if (parsed.options.version) {
      std::cout << kqzhost::VersionText();
      return Flushed(kqzhost::kExitOk);
    }
    return Flushed(Run(parsed.options));
  } catch (const std::exception &e) {
    std::cerr << "internal error: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "internal error\n";
  }
  return kqzhost::kExitFailure;
}
