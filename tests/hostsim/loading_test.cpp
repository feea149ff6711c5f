// Loading: a fresh copy per load, clear errors for files that are not plug-ins,
// the null resolver, and hosts of different versions side by side.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "probe_fixture.h"

namespace {

using hostsim::Host;
using hostsim::HostConfig;

// Loads real library files into hosts and checks what a load yields: separate statics, the version
// the plug-in sees, the look-ups it makes, or an error for a file that is no plug-in. Some tests
// load in this process; others start the helper program as a child with a pipe on its standard
// output. There the first line printed is the sign that the plug-in loaded, after which the child
// is killed and waited for. The parameterized tests take their hosts' configurations or bad files
// from tables.
TEST_F(ProbeTest, EveryLoadGetsFreshStatics) {
  Load();
  EXPECT_EQ(Integer(host->callGlobal("ProbeCount")), 1);
  EXPECT_EQ(Integer(host->callGlobal("ProbeCount")), 2);
  hostsim::LoadResult second = host->load(kProbePlugin);
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(second.load, 2);
  Host other;
  ASSERT_TRUE(other.load(kProbePlugin).ok);
  hostsim::CallResult fresh = other.callGlobal("ProbeCount");
  ASSERT_TRUE(fresh.ok()) << fresh.error;
  EXPECT_EQ(fresh.integer, 1);
}

TEST(Loading, TwoHostsOfDifferentVersionsLoadTheSameFile) {
  Host old(HostConfig{}.withVersion(2012.5));
  Host current(HostConfig{}.withVersion(2021.0));
  hostsim::LoadResult a = old.load(kProbePlugin);
  hostsim::LoadResult b = current.load(kProbePlugin);
  ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
  EXPECT_NE(a.copyPath, b.copyPath);
  // The probe reports the version in hundredths, so 2012.5 is seen as 201250 and 2021.0 as 202100.
  EXPECT_EQ(old.callGlobal("ProbeVersion").integer, 201250);
  EXPECT_EQ(current.callGlobal("ProbeVersion").integer, 202100);
}

struct VersionCase {
  HostConfig config;
  bool found;
  // -1 stands both for a version that is not a number and for a missing version service; found
  // tells the two apart.
  int64_t seen;
};

class HostVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(HostVersion, IsAnsweredAsConfigured) {
  Host host(GetParam().config);
  ASSERT_TRUE(host.load(kProbePlugin).ok);
  std::vector<hostsim::Lookup> lookups = host.lookups();
  ASSERT_FALSE(lookups.empty());
  // The version has to be the first thing the plug-in asks for. A look-up that fails is logged
  // too, so the list has a front entry even for the host without a version.
  EXPECT_EQ(lookups.front().name, "REALGetRBVersion");
  EXPECT_EQ(lookups.front().found, GetParam().found);
  EXPECT_EQ(host.callGlobal("ProbeVersion").integer, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(Configs, HostVersion,
                         ::testing::Values(VersionCase{HostConfig{}.withVersion(2013.04), true, 201304},
                                           VersionCase{HostConfig{}.withVersion(std::nan("")), true, -1},
                                           VersionCase{HostConfig{}.withoutVersion(), false, -1}));

TEST(Loading, NullResolverOnRequest) {
  Host host;
  // The braces fill the load options, the first of which asks for the null resolver. The load
  // still succeeds, but the plug-in can neither look anything up nor register anything.
  hostsim::LoadResult r = host.load(kProbePlugin, {true});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(host.lookups().empty());
  EXPECT_TRUE(host.registrations().empty());
}

// A host process killed outright (no exit handlers run) leaves nothing in the
// temp folder: the private copy never was a file there.
TEST(Loading, KilledProcessLeavesNoCopyBehind) {
  // mkdtemp overwrites the six X characters in place, so afterwards this string holds the real
  // folder name. TempDir ends in a separator, so none is added.
  std::string folder = testing::TempDir() + "hostsim-kill-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string tmpdir = "TMPDIR=" + folder;
  // The child's whole environment is TMPDIR, which points its temp folder at the empty one made
  // above. The array holds pointers into tmpdir and must end with a null pointer.
  std::vector<char *> env = {const_cast<char *>(tmpdir.c_str()), nullptr};
  const char *argv[] = {HOSTSIM_LOAD_AND_WAIT, kProbePlugin, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char **>(argv), env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to close its own write end. Otherwise the read loop would never see end of file
  // if the child ended without printing a line.
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // The line has arrived by now, so the plug-in is loaded in the child. SIGKILL cannot be caught,
  // so no clean-up code of the child runs.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";
  EXPECT_FALSE(line.empty()) << "the child did not load the plug-in";
  std::vector<std::string> left;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
    left.push_back(entry.path());
  // The streamed message is evaluated just when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(left.empty()) << left.front();
  std::filesystem::remove_all(folder);
}

// Runs `argv` (through posix_spawnp) and gives the first line it prints and
// its exit status; the child is killed once the line is read.
std::pair<std::string, int> FirstLineOf(const std::vector<const char *> &argv) {
  int out[2];
  if (pipe(out) != 0) return {"", -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char *> args;
  for (const char *arg : argv) args.push_back(const_cast<char *>(arg));
  args.push_back(nullptr);
  pid_t child = 0;
  // Unlike the test above, this searches PATH for the program and passes on the parent's
  // environment.
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string line;
  char c = 0;
  while (spawned == 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  if (spawned != 0) return {"", -1};
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  return {line, status};
}

// In a new PID namespace that still sees the parent's /proc, the process's
// own id names another process's descriptors there: the copy is loaded all
// the same.
TEST(Loading, LoadsInAPidNamespaceWithTheParentsProc) {
  // A process does not enter the new PID namespace itself, only its children do, hence --fork. The
  // helper waits forever and FirstLineOf kills just the unshare process, so --kill-child is needed
  // to take the helper down with it.
  const std::vector<const char *> unshare = {"unshare", "--pid", "--fork", "--kill-child"};
  std::vector<const char *> probe = unshare;
  probe.push_back("true");
  // The command true prints nothing, so a zero status is the sign that the namespace was made and
  // the command ended normally.
  if (FirstLineOf(probe).second != 0) {
    // A plain PID namespace needs privileges, so the second attempt adds a user namespace. The
    // options go in right after the program name: "unshare --user --map-root-user --pid --fork
    // --kill-child true".
    probe.insert(probe.begin() + 1, {"--user", "--map-root-user"});
    if (FirstLineOf(probe).second != 0) GTEST_SKIP() << "no PID namespace can be made here";
  }
  // Keeps whichever options worked, without the final "true", and puts the helper and its argument
  // there instead.
  std::vector<const char *> load(probe.begin(), probe.end() - 1);
  load.push_back(HOSTSIM_LOAD_AND_WAIT);
  load.push_back(kProbePlugin);
  const std::string line = FirstLineOf(load).first;
  EXPECT_FALSE(line.empty()) << "the plug-in did not load in the namespace";
}

// Called while the table below is being built, so the file exists before its test runs. The
// temporary stream is closed at the end of its statement, which puts the text on disk before the
// path is returned.
std::string WriteTextFile() {
  std::string path = testing::TempDir() + "hostsim_not_a_library.so";
  std::ofstream(path) << "just text\n";
  return path;
}

struct BadFile {
  std::string path;
  const char *errorPart;
};

class NotAPlugin : public ::testing::TestWithParam<BadFile> {};

TEST_P(NotAPlugin, IsReportedClearly) {
  Host host;
  hostsim::LoadResult r = host.load(GetParam().path);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(GetParam().errorPart), std::string::npos) << r.error;
  EXPECT_TRUE(host.registrations().empty());
}

// The last row is a genuine loadable library, so it gets past the checks that stop the other rows
// and fails on the missing entry point alone.
INSTANTIATE_TEST_SUITE_P(Files, NotAPlugin,
                         ::testing::Values(BadFile{"/nonexistent/plugin.so", "No such file"},
                                           BadFile{"/tmp", "not a regular file"},
                                           BadFile{WriteTextFile(), "not a loadable library"},
                                           BadFile{HOSTSIM_NOT_A_PLUGIN, "no entry point REALPluginMain"}));

}  // namespace
