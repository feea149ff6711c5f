// The end-of-scenario audit: what the plug-in left locked, protocol faults,
// and watched CoreFoundation retain counts.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "probe_fixture.h"

namespace {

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
  ASSERT_TRUE(host->audit().clean()) << host->audit().text();
  const LeakCase &c = GetParam();
  std::vector<hostsim::Arg> args;
  hostsim::String cls = Text("CFURLKQZ");
  if (c.withClassName) args.push_back(cls);
  EXPECT_EQ(Integer(host->callGlobal(c.call, args)), 1);
  hostsim::Audit audit = host->audit();
  EXPECT_FALSE(audit.clean());
  EXPECT_EQ(audit.objectsLockedByPlugin.size(), c.objects);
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
  EXPECT_TRUE(host->isLive(url.get()));
  EXPECT_EQ(host->lockCount(url.get()), 1);
  hostsim::Audit audit = host->audit();
  ASSERT_EQ(audit.faults.size(), 1u);
  EXPECT_NE(audit.faults[0].find("holds no lock"), std::string::npos) << audit.faults[0];
}

TEST_F(ProbeTest, AnExceptionEscapingIntoTheHostIsCaughtAndAFault) {
  Load();
  hostsim::CallResult r = host->callGlobal("ProbeThrow");
  EXPECT_TRUE(r.called);
  EXPECT_FALSE(r.ok());
  std::vector<std::string> faults = host->faults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("ProbeThrow as integer"), std::string::npos) << faults[0];
}

struct RetainCase {
  const char *label;
  bool pluginRetains;
  bool changed;
};

class RetainWatch : public ProbeTest, public ::testing::WithParamInterface<RetainCase> {};

TEST_P(RetainWatch, SeesARetainThePluginLeaked) {
  Load();
  CFStringRef ref = CFStringCreateWithCString(nullptr, "watched", kCFStringEncodingUTF8);
  {
    hostsim::Object wrapper = host->newWrapper("CFStringKQZ", ref);
    host->watch(ref, "watched string");
    if (GetParam().pluginRetains) {
      EXPECT_EQ(Integer(host->callGlobal("ProbeRetain", {wrapper})), 1);
    }
  }
  hostsim::Audit audit = host->audit();
  EXPECT_EQ(audit.retainChanges.size(), GetParam().changed ? 1u : 0u) << audit.text();
  EXPECT_EQ(audit.clean(), !GetParam().changed) << audit.text();
  host->unwatch(ref);
  if (GetParam().pluginRetains) CFRelease(ref);  // the retain the probe leaked
  CFRelease(ref);
}

INSTANTIATE_TEST_SUITE_P(Cases, RetainWatch,
                         ::testing::Values(RetainCase{"balanced", false, false},
                                           RetainCase{"leaked", true, true}),
                         [](const auto &info) { return std::string(info.param.label); });

}  // namespace
