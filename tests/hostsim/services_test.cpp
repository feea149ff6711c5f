// Service behaviour as configured (present, absent, null, throwing, failing
// after a count of calls) and the look-up and call logs.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "probe_fixture.h"

namespace {

using hostsim::HostConfig;

// Configures how the host's services behave and watches the effect from inside the plug-in, mostly
// through ProbeTryBuild, which reports the outcome of the build service as a number. The settings
// are given when the host is created or changed later with setService. The other tests check which
// host answers a look-up and what the look-up and call logs hold. Look-ups and calls are counted
// separately, and the call counts do not depend on the call log.
struct BehaviourCase {
  const char *label;
  HostConfig config;
  std::vector<int64_t> results;  // of successive ProbeTryBuild calls
};

class ServiceBehaviour : public ProbeTest, public ::testing::WithParamInterface<BehaviourCase> {};

TEST_P(ServiceBehaviour, ReachesThePlugin) {
  Load(GetParam().config);
  hostsim::String text = Text("abc");
  // The calls of a row share one host, so its count of working calls runs on from one to the next.
  for (int64_t expected : GetParam().results) {
    EXPECT_EQ(Integer(host->callGlobal("ProbeTryBuild", {text})), expected);
  }
}

constexpr const char kBuild[] = "REALBuildStringWithEncoding";

// The probe's numbers are 1 for a string built, 0 for a null answer, -1 for a service not found, 2
// for out_of_range, 3 for bad_alloc and 4 for the thrown integers. A final count lets that many
// calls work first: throwsAfterTwo gives 1, 1 and then 4. In the last row a different service is
// missing, so building still works.
INSTANTIATE_TEST_SUITE_P(
    Modes, ServiceBehaviour,
    ::testing::Values(BehaviourCase{"present", HostConfig{}, {1, 1}},
                      BehaviourCase{"absent", HostConfig{}.lacks(kBuild), {-1}},
                      BehaviourCase{"null", HostConfig{}.answersNull(kBuild), {0, 0}},
                      BehaviourCase{
                          "outOfRange", HostConfig{}.throwsValue(kBuild, std::out_of_range("index")), {2}},
                      BehaviourCase{"badAlloc", HostConfig{}.throwsValue(kBuild, std::bad_alloc()), {3}},
                      BehaviourCase{"int", HostConfig{}.throwsValue(kBuild, 42), {4}},
                      BehaviourCase{"nullAfterOne", HostConfig{}.answersNull(kBuild, 1), {1, 0, 0}},
                      BehaviourCase{"throwsAfterTwo", HostConfig{}.throwsValue(kBuild, 7, 2), {1, 1, 4}},
                      BehaviourCase{"lenBAbsent", HostConfig{}.lacks(hostsim::kLenBDeclaration), {1}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ProbeTest, ChangedBehaviourTakesEffectOnTheNextCall) {
  Load();
  hostsim::String text = Text("abc");
  EXPECT_EQ(Integer(host->callGlobal("ProbeTryBuild", {text})), 1);
  // Nothing is reloaded in between, so the copy of the plug-in that just got 1 now finds the
  // service gone.
  host->setService(kBuild, {hostsim::ServiceMode::Absent, nullptr, 0});
  EXPECT_EQ(Integer(host->callGlobal("ProbeTryBuild", {text})), -1);
}

TEST_F(ProbeTest, ChangedBehaviourCountsItsWorkingCallsAfresh) {
  Load(HostConfig{}.answersNull(kBuild, 1));
  hostsim::String text = Text("abc");
  EXPECT_EQ(Integer(host->callGlobal("ProbeTryBuild", {text})), 1);
  EXPECT_EQ(Integer(host->callGlobal("ProbeTryBuild", {text})), 0);
  // The same setting once more, which starts the count of working calls over: the results run 1, 0
  // and then 1, 0 again. Had the old count carried on, the next call would give 0.
  host->setService(kBuild, {hostsim::ServiceMode::AnswersNull, nullptr, 1});
  EXPECT_EQ(Integer(host->callGlobal("ProbeTryBuild", {text})), 1);
  EXPECT_EQ(Integer(host->callGlobal("ProbeTryBuild", {text})), 0);
}

TEST(Resolver, AnswersForTheCurrentHostElseTheNewestAlive) {
  hostsim::Host older(HostConfig{}.withVersion(2010.0));
  hostsim::Host newer(HostConfig{}.withVersion(2020.0));
  auto version = [] {
    auto get = reinterpret_cast<REALGetRBVersionProc>(hostsim::Host::resolver()("REALGetRBVersion"));
    // -1.0 marks a missing version service, which no configured version here equals.
    return get ? get() : -1.0;
  };
  EXPECT_EQ(version(), 2020.0);
  {
    hostsim::CurrentHost scope(older);
    EXPECT_EQ(version(), 2010.0);
  }
  EXPECT_EQ(version(), 2020.0);
  // Of the three look-ups, the one made inside the scope is logged by the older host, and the two
  // outside it by the newer one.
  EXPECT_EQ(older.lookupCount("REALGetRBVersion"), 1);
  EXPECT_EQ(newer.lookupCount("REALGetRBVersion"), 2);
}

TEST_F(ProbeTest, LooksUpAreLoggedInOrderWithCounts) {
  // Takes away the service the probe asks for last, so the failed look-up is the final entry of
  // the log.
  Load(HostConfig{}.lacks("PluginRegisterMethod"));
  std::vector<hostsim::Lookup> lookups = host->lookups();
  ASSERT_GE(lookups.size(), 6u);
  EXPECT_EQ(lookups[0].name, "REALGetRBVersion");
  EXPECT_EQ(lookups[1].name, "RegisterPluginVersion");
  EXPECT_EQ(lookups[2].name, "PluginRegisterClassExtension");
  EXPECT_EQ(lookups.back().name, "PluginRegisterMethod");
  EXPECT_FALSE(lookups.back().found);
  EXPECT_EQ(host->lookupCount("PluginRegisterMethod"), 1);
  // One look-up serves both class registrations, so the look-up count and the call count of a
  // service can differ.
  EXPECT_EQ(host->lookupCount("PluginRegisterClass"), 1);
  EXPECT_EQ(host->callCount("PluginRegisterClass"), 2);
  EXPECT_EQ(host->callCount("PluginRegisterMethod"), 0);
}

TEST_F(ProbeTest, WithoutTheCallLogCallsAreStillCounted) {
  Load(HostConfig{}.withoutCallLog());
  EXPECT_EQ(Integer(host->callGlobal("ProbeTryBuild", {Text("abc")})), 1);
  EXPECT_TRUE(host->calls().empty());
  // The counter goes on working while the list of calls stays empty.
  EXPECT_EQ(host->callCount(kBuild), 1);
}

TEST_F(ProbeTest, CallLogCarriesTheArgumentsTestsLookAt) {
  Load();
  // Loading has already logged calls of its own. Without this, the counts below would include
  // them.
  host->clearLogs();
  hostsim::String cls = Text("CFURLKQZ");
  hostsim::CallResult made = host->callGlobal("ProbeMake", {cls});
  ASSERT_TRUE(made.ok()) << made.error;
  std::vector<hostsim::ServiceCall> news = host->callsOf("PluginNewInstance");
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0].text, "CFURLKQZ");
  std::vector<hostsim::ServiceCall> loads = host->callsOf("REALLoadGlobalMethod");
  ASSERT_EQ(loads.size(), 1u);
  // ProbeMake also fetches the LenB function by its declaration. The fetch is logged under
  // REALLoadGlobalMethod, while the call of the function itself is counted under the declaration
  // text.
  EXPECT_EQ(loads[0].text, hostsim::kLenBDeclaration);
  EXPECT_EQ(loads[0].pointer, nullptr);
  EXPECT_EQ(host->callCount(hostsim::kLenBDeclaration), 1);

  hostsim::CallResult built = host->callGlobal("ProbeTryBuild", {Text("xyz")});
  std::vector<hostsim::ServiceCall> builds = host->callsOf(kBuild);
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0].text, "xyz");
  // The length in bytes as passed by the plug-in, 3 for "xyz".
  EXPECT_EQ(builds[0].number, 3);
  EXPECT_EQ(builds[0].encoding, hostsim::encoding::kUTF8);
}

}  // namespace
