// Loading: a fresh copy per load, clear errors for files that are not plug-ins,
// the null resolver, and hosts of different versions side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "probe_fixture.h"

namespace {

using hostsim::Host;
using hostsim::HostConfig;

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
  EXPECT_EQ(old.callGlobal("ProbeVersion").integer, 201250);
  EXPECT_EQ(current.callGlobal("ProbeVersion").integer, 202100);
}

struct VersionCase {
  HostConfig config;
  bool found;
  int64_t seen;
};

class HostVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(HostVersion, IsAnsweredAsConfigured) {
  Host host(GetParam().config);
  ASSERT_TRUE(host.load(kProbePlugin).ok);
  std::vector<hostsim::Lookup> lookups = host.lookups();
  ASSERT_FALSE(lookups.empty());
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
  hostsim::LoadResult r = host.load(kProbePlugin, {true});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(host.lookups().empty());
  EXPECT_TRUE(host.registrations().empty());
}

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

INSTANTIATE_TEST_SUITE_P(Files, NotAPlugin,
                         ::testing::Values(BadFile{"/nonexistent/plugin.so", "No such file"},
                                           BadFile{"/tmp", "not a regular file"},
                                           BadFile{WriteTextFile(), "not a loadable library"},
                                           BadFile{HOSTSIM_NOT_A_PLUGIN, "no entry point REALPluginMain"}));

}  // namespace
