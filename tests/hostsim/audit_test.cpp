// The end-of-scenario audit: what the plug-in left locked, protocol faults,
// and watched CoreFoundation retain counts. Each check is seen firing on a
// probe member that breaks its rule.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "probe_fixture.h"

namespace {

// Makes a probe plug-in break the host's rules and checks that the simulated host notices. Each
// test loads the plug-in, makes its calls through host, and then reads either the audit, which
// gathers leftover locks, faults and changed retain counts, or the list of faults alone. Some
// tables also hold cases that break no rule, to show that the check stays quiet then. Where an
// object has to be gone before the result is read, it lives in an inner block.
struct LeakCase {
  const char *label;
  const char *call;
  bool withClassName;
  size_t objects;
  size_t strings;
  const char *textPart;
};

class AuditLeaks : public ProbeTest, public ::testing::WithParamInterface<LeakCase> {};

TEST_P(AuditLeaks, ReportsLocksNotHandedToHostCode) {
  Load();
  // Clean before the call, so what the audit reports afterwards comes from the probe and not from
  // loading.
  ASSERT_TRUE(host->audit().clean()) << host->audit().text();
  const LeakCase &c = GetParam();
  std::vector<hostsim::Arg> args;
  hostsim::String cls = Text("CFURLKQZ");
  if (c.withClassName) args.push_back(cls);
  EXPECT_EQ(Integer(host->callGlobal(c.call, args)), 1);
  hostsim::Audit audit = host->audit();
  EXPECT_FALSE(audit.clean());
  EXPECT_EQ(audit.objectsLockedByPlugin.size(), c.objects);
  // The test itself still holds cls at this point, yet the object case expects 0 strings: only
  // locks left by the plug-in count, not those of host code.
  EXPECT_EQ(audit.stringsLockedByPlugin.size(), c.strings);
  EXPECT_NE(audit.text().find(c.textPart), std::string::npos) << audit.text();
}

INSTANTIATE_TEST_SUITE_P(Kinds, AuditLeaks,
                         ::testing::Values(LeakCase{"object", "ProbeLeak", true, 1, 0, "CFURLKQZ"},
                                           LeakCase{"string", "ProbeLeakString", false, 0, 1, "\"leaked\""}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ProbeTest, UnlockOfALockThePluginDoesNotHoldIsAFaultAndRefused) {
  Load();
  hostsim::Object url = host->newObject("CFURLKQZ");
  hostsim::CallResult r = host->callGlobal("ProbeUnlockArgument", {url});
  ASSERT_TRUE(r.ok()) << r.error;
  // The only lock is the one url holds for host code. Had the plug-in's unlock gone through, the
  // count would have dropped to 0 and url would refer to a dead object.
  EXPECT_TRUE(host->isLive(url.get()));
  EXPECT_EQ(host->lockCount(url.get()), 1);
  hostsim::Audit audit = host->audit();
  ASSERT_EQ(audit.faults.size(), 1u);
  EXPECT_NE(audit.faults[0].find("holds no lock"), std::string::npos) << audit.faults[0];
}

TEST_F(ProbeTest, UnlockOfAStringThePluginHoldsNoLockOnIsAFaultAndRefused) {
  Load();
  hostsim::String text = Text("lent");
  hostsim::CallResult r = host->callGlobal("ProbeUnlockText", {text});
  ASSERT_TRUE(r.ok()) << r.error;
  // The one lock left belongs to text. That it is still there, with the bytes readable, shows that
  // the unlock was refused and not merely recorded.
  EXPECT_EQ(host->stringLocks(text.get()), 1);
  EXPECT_EQ(host->stringBytes(text.get()), "lent");
  hostsim::Audit audit = host->audit();
  ASSERT_EQ(audit.faults.size(), 1u) << audit.text();
  EXPECT_NE(audit.faults[0].find("the plug-in holds no lock on string \"lent\""), std::string::npos)
      << audit.faults[0];
}

// The argument is host code's: handed back as the result, it arrives without
// the lock a result carries, and the host takes one of its own.
TEST_F(ProbeTest, AnObjectResultWithoutThePluginsLockIsAFault) {
  Load();
  hostsim::Object url = host->newObject("CFURLKQZ");
  hostsim::CallResult r = host->callGlobal("ProbeSame", {url});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.object.get(), url.get());
  // One lock belongs to url and one to r.object. With a count of 1, letting go of both would
  // unlock once too often.
  EXPECT_EQ(host->lockCount(url.get()), 2);
  hostsim::Audit audit = host->audit();
  ASSERT_EQ(audit.faults.size(), 1u) << audit.text();
  EXPECT_NE(audit.faults[0].find("returned CFURLKQZ without a lock for host code"), std::string::npos)
      << audit.faults[0];
}

// An instance without the tag holds another class's data: the host sees it
// written, and never releases it as a reference.
struct ForeignCase {
  const char *label;
  hostsim::HostConfig config;
  // Whether ProbeMark is called on the instance. A write is not a fault in itself: the
  // wrapperWritten case writes too, but under the default config, and expects none.
  bool written;
  bool fault;
};

class ForeignData : public ProbeTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignData, AWriteIntoAnUntaggedInstanceIsAFault) {
  const ForeignCase &c = GetParam();
  Load(c.config);
  {
    // The instance ends with this block, so the faults read afterwards cover its end as well, and
    // the untouched case must give none even then.
    hostsim::Object url = host->newObject("CFURLKQZ");
    if (c.written) {
      ASSERT_TRUE(host->callGlobal("ProbeMark", {url}).ok());
    }
  }
  std::vector<std::string> faults = host->faults();
  // Stops the test on a wrong count, because faults[0] is read below.
  ASSERT_EQ(faults.size(), c.fault ? 1u : 0u) << ::testing::PrintToString(faults);
  if (c.fault) {
    EXPECT_NE(faults[0].find("wrote into the data of CFURLKQZ"), std::string::npos) << faults[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignData,
    ::testing::Values(
        ForeignCase{"untouched", hostsim::HostConfig{}.stampTag("CFURLKQZ", false), false, false},
        ForeignCase{"written", hostsim::HostConfig{}.stampTag("CFURLKQZ", false), true, true},
        ForeignCase{"wrongTagWritten", hostsim::HostConfig{}.stampTag("CFURLKQZ", true, 1), true, true},
        ForeignCase{"wrapperWritten", hostsim::HostConfig{}, true, false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ProbeTest, AnExceptionEscapingIntoTheHostIsCaughtAndAFault) {
  Load();
  hostsim::CallResult r = host->callGlobal("ProbeThrow");
  // The member was found and entered, so called is true; ok() is false because the call didn't end
  // normally. The host must survive the exception and name the member in its fault.
  EXPECT_TRUE(r.called);
  EXPECT_FALSE(r.ok());
  std::vector<std::string> faults = host->faults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("ProbeThrow as integer"), std::string::npos) << faults[0];
}

struct RetainCase {
  const char *label;
  const char *probe;  // the member that changes the count; null: none
  long change;        // by how much the count ends off
};

class RetainWatch : public ProbeTest, public ::testing::WithParamInterface<RetainCase> {};

// Follow the references the test has to settle. In leaked it starts with 1, the probe adds 1, the
// change is 1, and two releases follow at the end. In overReleased it starts with 2, the probe
// takes 1, the change is -1, and one release is left.
TEST_P(RetainWatch, SeesACountThePluginChanged) {
  const RetainCase &c = GetParam();
  Load();
  CFStringRef ref = CFStringCreateWithCString(nullptr, "watched", kCFStringEncodingUTF8);
  // The retain an over-release takes away, so the string outlives the scenario.
  if (c.change < 0) CFRetain(ref);
  {
    // The wrapper lives only in this block, so the audit runs after it has gone and shows what the
    // probe left behind.
    hostsim::Object wrapper = host->newWrapper("CFStringKQZ", ref);
    host->watch(ref, "watched string");
    if (c.probe != nullptr) {
      EXPECT_EQ(Integer(host->callGlobal(c.probe, {wrapper})), 1);
    }
  }
  hostsim::Audit audit = host->audit();
  ASSERT_EQ(audit.retainChanges.size(), c.change != 0 ? 1u : 0u) << audit.text();
  if (c.change != 0) {
    EXPECT_EQ(audit.retainChanges[0].actual - audit.retainChanges[0].expected, c.change) << audit.text();
  }
  EXPECT_EQ(audit.clean(), c.change == 0) << audit.text();
  // The watch has to end while the string still exists, as the releases below give up the test's
  // last references.
  host->unwatch(ref);
  if (c.change > 0) CFRelease(ref);  // the retain the probe leaked
  CFRelease(ref);
}

INSTANTIATE_TEST_SUITE_P(Cases, RetainWatch,
                         ::testing::Values(RetainCase{"balanced", nullptr, 0},
                                           RetainCase{"leaked", "ProbeRetain", 1},
                                           RetainCase{"overReleased", "ProbeRelease", -1}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ProbeTest, AWatchStartedAgainCountsFromThen) {
  Load();
  CFStringRef ref = CFStringCreateWithCString(nullptr, "watched", kCFStringEncodingUTF8);
  {
    hostsim::Object wrapper = host->newWrapper("CFStringKQZ", ref);
    host->watch(ref, "watched string");
    EXPECT_EQ(Integer(host->callGlobal("ProbeRetain", {wrapper})), 1);
    // Watching again takes the present count, with the probe's extra retain in it, as the new
    // starting point. The audit therefore finds no change, although that retain is still
    // outstanding and is released at the end.
    host->watch(ref, "watched string");
  }
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.retainChanges.empty()) << audit.text();
  host->unwatch(ref);
  CFRelease(ref);  // the retain the probe leaked
  CFRelease(ref);
}

}  // namespace
