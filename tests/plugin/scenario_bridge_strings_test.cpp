// The string and exception bridge inside the loaded plug-in: the byte path's
// lock guard on a host without "REALLockString", and internal exceptions
// from the host's string services turned into host exceptions of the call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "support/bundle_tree.h"
#include "support/frame_log_capture.h"
#include "support/scoped_debug_env.h"

namespace {

using hostsim::HostConfig;

struct GuardCase {
  const char *name;
  HostConfig config;
  bool created;
};

class ByteLockGuard : public ::testing::TestWithParam<GuardCase> {};

// The FolderItem's path goes through the byte path (the host does not
// convert); the guard must never unlock a lock it did not take.
TEST_P(ByteLockGuard, LeavesTheHostsLocksBalanced) {
  BundleTree tree;
  hostsim::Host host(GetParam().config);
  ASSERT_TRUE(host.load(KQZ_PLUGIN_PATH).ok);
  hostsim::Object file = host.newFolderItem(tree.path().string());

  hostsim::CallResult created = host.callGlobal("CreateBundleKQZ", {file});

  ASSERT_TRUE(created.called) << created.error;
  EXPECT_FALSE(created.exception);
  EXPECT_EQ(static_cast<bool>(created.object), GetParam().created);
  EXPECT_GE(host.callCount("StringGetCString"), 1) << "the byte path ran";
  created = {};
  file = {};
  hostsim::Audit audit = host.audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ByteLockGuard,
    ::testing::Values(
        GuardCase{"WithLocks", HostConfig{}.withVersion(2015.0).answersNull("REALGetStringCFString"), true},
        GuardCase{
            "WithoutLockString",
            HostConfig{}.withVersion(2015.0).answersNull("REALGetStringCFString").lacks("REALLockString"),
            true},
        GuardCase{
            "OldHostWithoutLockString",
            HostConfig{}.withVersion(2011.0).answersNull("REALGetStringCFString").lacks("REALLockString"),
            true},
        // No byte count: CoreFoundation gets an empty path, no bundle.
        GuardCase{"WithoutLenB",
                  HostConfig{}
                      .withVersion(2015.0)
                      .answersNull("REALGetStringCFString")
                      .lacks("REALLoadGlobalMethod"),
                  false}),
    [](const ::testing::TestParamInfo<GuardCase> &info) { return std::string(info.param.name); });

struct EncodinglessCase {
  const char *name;
  bool hostConverts;
  int64_t conversions;
};

class WithoutEncodingService : public ::testing::TestWithParam<EncodinglessCase> {};

// Without "REALGetStringEncoding" a path counts as Mac Roman (0), a known
// encoding: the host is still asked to convert it before the byte path runs.
TEST_P(WithoutEncodingService, TheHostIsStillAskedToConvert) {
  const EncodinglessCase &c = GetParam();
  BundleTree tree;
  HostConfig config = HostConfig{}.withVersion(2015.0).lacks("REALGetStringEncoding");
  if (!c.hostConverts) config.answersNull("REALGetStringCFString");
  hostsim::Host host(config);
  ASSERT_TRUE(host.load(KQZ_PLUGIN_PATH).ok);
  hostsim::Object file = host.newFolderItem(tree.path().string());

  hostsim::CallResult created = host.callGlobal("CreateBundleKQZ", {file});

  EXPECT_TRUE(created.object) << created.error;
  EXPECT_EQ(host.callCount("REALGetStringCFString"), c.conversions);
  EXPECT_EQ(host.callCount("StringGetCString") > 0, !c.hostConverts) << "the byte path ran";
}

INSTANTIATE_TEST_SUITE_P(Hosts, WithoutEncodingService,
                         ::testing::Values(EncodinglessCase{"HostConverts", true, 1},
                                           EncodinglessCase{"HostAnswersNull", false, 2}),
                         [](const ::testing::TestParamInfo<EncodinglessCase> &info) {
                           return std::string(info.param.name);
                         });

struct ThrowCase {
  const char *name;
  double version;
  std::exception_ptr thrown;
  const char *debugEnv;
  const char *hostClass;
  std::vector<std::string> messages;
};

class ThrowingStringService : public ::testing::TestWithParam<ThrowCase> {};

// Every string build throws, so the package code cannot be built, nor the
// exception's message: the call ends with the host exception, Message nil.
TEST_P(ThrowingStringService, EndsTheCallWithAHostExceptionAndNil) {
  const ThrowCase &c = GetParam();
  BundleTreeOptions options;
  options.pkgInfo = "APPLKQZ!";
  BundleTree tree(options);
  ScopedDebugEnv debug(c.debugEnv);
  hostsim::Host host(HostConfig{}.withVersion(c.version));
  ASSERT_TRUE(host.load(KQZ_PLUGIN_PATH).ok);
  hostsim::Object file = host.newFolderItem(tree.path().string());
  hostsim::CallResult bundle = host.callGlobal("CreateBundleKQZ", {file});
  ASSERT_TRUE(bundle.object) << bundle.error;
  host.setService("REALBuildStringWithEncoding", {hostsim::ServiceMode::Throws, c.thrown, 0});
  FrameLogCapture log;

  hostsim::CallResult type = host.callMethod(bundle.object, "PackageMacType");

  ASSERT_TRUE(type.called) << type.error;
  EXPECT_FALSE(type.string);
  ASSERT_TRUE(type.exception);
  EXPECT_EQ(type.exception->className, c.hostClass);
  EXPECT_FALSE(type.exception->message) << *type.exception->message;
  EXPECT_EQ(type.exception->errorNumber, 0);
  EXPECT_EQ(log.messages(), c.messages);
  type = {};
  bundle = {};
  file = {};
  hostsim::Audit audit = host.audit();
  EXPECT_TRUE(audit.objectsLockedByPlugin.empty() && audit.stringsLockedByPlugin.empty()) << audit.text();
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, ThrowingStringService,
    ::testing::Values(
        ThrowCase{"OutOfRange",
                  2015.0,
                  std::make_exception_ptr(std::out_of_range("index")),
                  nullptr,
                  "OutOfBoundsException",
                  {}},
        ThrowCase{
            "BadAlloc", 2015.0, std::make_exception_ptr(std::bad_alloc()), "1", "OutOfMemoryException", {}},
        ThrowCase{"IntegerQuiet", 2015.0, std::make_exception_ptr(7), nullptr, "RuntimeException", {}},
        ThrowCase{"IntegerDebugging",
                  2015.0,
                  std::make_exception_ptr(7),
                  "yes",
                  "RuntimeException",
                  {"KQZ Debug: Unnamed C++ Exception."}},
        // A host that takes no modules has no "Debugging" property: the
        // environment alone turns the switch on.
        ThrowCase{"IntegerDebuggingWithoutModules",
                  2012.0,
                  std::make_exception_ptr(7),
                  "1",
                  "RuntimeException",
                  {"KQZ Debug: Unnamed C++ Exception."}}),
    [](const ::testing::TestParamInfo<ThrowCase> &info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct LookupCase {
  const char *name;
  HostConfig config;
  const char *service;
  int64_t lookups;  // after two paths read through the byte path
};

class ByteLookups : public ::testing::TestWithParam<LookupCase> {};

// Found services stay cached in the accessor's own slot; a service the host
// lacks is asked for again at the next use.
TEST_P(ByteLookups, FollowTheCacheConvention) {
  const LookupCase &c = GetParam();
  BundleTree tree;
  hostsim::Host host(c.config);
  ASSERT_TRUE(host.load(KQZ_PLUGIN_PATH).ok);
  hostsim::Object file = host.newFolderItem(tree.path().string());

  for (int i = 0; i < 2; ++i) ASSERT_TRUE(host.callGlobal("CreateBundleKQZ", {file}).called);

  EXPECT_EQ(host.lookupCount(c.service), c.lookups);
}

HostConfig ByteHost(double version) {
  return HostConfig{}.withVersion(version).answersNull("REALGetStringCFString");
}

INSTANTIATE_TEST_SUITE_P(
    Services, ByteLookups,
    ::testing::Values(
        // Two accessors of the one service: one slot each, each filled once.
        LookupCase{"ConversionTwoSlots", ByteHost(2015.0), "REALGetStringCFString", 2},
        LookupCase{"ConversionOneSlotBefore2012", ByteHost(2011.0), "REALGetStringCFString", 1},
        LookupCase{"EncodingCached", ByteHost(2015.0), "REALGetStringEncoding", 1},
        LookupCase{"BytesCached", ByteHost(2015.0), "StringGetCString", 1},
        LookupCase{"LenBLoadedOnce", ByteHost(2015.0), "REALLoadGlobalMethod", 1},
        LookupCase{"LockStringMissingAskedAgain", ByteHost(2015.0).lacks("REALLockString"), "REALLockString",
                   2},
        LookupCase{"LenBMissingAskedAgain", ByteHost(2015.0).lacks("REALLoadGlobalMethod"),
                   "REALLoadGlobalMethod", 2}),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

}  // namespace
