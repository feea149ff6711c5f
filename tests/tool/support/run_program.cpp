// fork/exec with two pipes, drained with poll so neither stream can block the other.
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>

// Runs a program to its end and returns its two output streams with its exit code or signal. Run
// builds the arguments and environment, forks, and lets Drain read both pipes before it collects
// the child's status.
extern char **environ;

namespace testrun {
namespace {

std::vector<std::string> Environment(const std::vector<EnvChange> &changes) {
  std::map<std::string, std::string> vars;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    const char *equals = std::strchr(*entry, '=');
    // Splits at the first equals sign, so a value may contain more of them.
    if (equals != nullptr) vars[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
  }
  for (const auto &change : changes) {
    if (change.second) {
      vars[change.first] = *change.second;
    } else {
      vars.erase(change.first);
    }
  }
  std::vector<std::string> out;
  for (const auto &var : vars) out.push_back(var.first + "=" + var.second);
  return out;
}

// The result points into texts, which must outlive it and stay unchanged. The closing null is what
// execve requires.
std::vector<char *> Pointers(std::vector<std::string> &texts) {
  std::vector<char *> out;
  for (auto &text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

void Drain(int outFd, int errFd, Outcome &outcome) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string *sinks[2] = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
        continue;
      }
      close(fds[i].fd);
      // poll skips negative descriptors, so a finished stream is ignored while the other is still
      // read.
      fds[i].fd = -1;
      --open;
    }
  }
}

}  // namespace

Outcome Run(const std::string &program, const std::vector<std::string> &args,
            const std::vector<EnvChange> &env, const std::string &workingDir) {
  Outcome outcome;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return outcome;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return outcome;
  }
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = Environment(env);
  auto argvPointers = Pointers(argv);
  auto envPointers = Pointers(envp);

  const pid_t pid = fork();
  if (pid == 0) {
    // dup2 leaves close-on-exec off on the copies, so they survive execve while the original pipe
    // ends close.
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
    execve(program.c_str(), argvPointers.data(), envPointers.data());
    _exit(127);
  }
  // The parent's write ends must go, or its reads would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return outcome;
  }
  Drain(outPipe[0], errPipe[0], outcome);
  int status = 0;
  // Waits only after draining, since a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace testrun
