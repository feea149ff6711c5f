// Whole-plug-in loads through the simulated host: what each host version
// receives and in which order, missing and failing services at load,
// allocation failures with their messages, and the debug switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "support/frame_log_capture.h"
#include "support/scoped_debug_env.h"

namespace {

using hostsim::HostConfig;
using hostsim::Registration;
using hostsim::RegistrationKind;

// Every ordered comparison with NaN is false, so a version test in the plug-in cannot place it in
// a range. The table expects it to be treated like a host with no version.
const double kNaN = std::nan("");

// "kind:name" per arrival, the names as received.
std::vector<std::string> Arrivals(const hostsim::Host &host) {
  std::vector<std::string> out;
  for (const Registration &r : host.registrations()) {
    std::string entry = hostsim::KindName(r.kind);
    switch (r.kind) {
      // The one kind that carries a number instead of a name.
      case RegistrationKind::PluginVersion:
        entry += ":" + std::to_string(r.pluginVersion);
        break;
      // Classes and class extensions share the cls record; only the kind in front tells them
      // apart, as "class:" or "classExtension:".
      case RegistrationKind::Class:
      case RegistrationKind::ClassExtension:
        entry += ":" + r.cls.name;
        break;
      case RegistrationKind::Module:
        entry += ":" + r.module.name;
        break;
      // A method has no separate name here, so its full declaration stands in and any change in
      // its wording shows up in the comparison.
      case RegistrationKind::Method:
        entry += ":" + r.method.declaration;
        break;
    }
    out.push_back(entry);
  }
  return out;
}

// The order counts: arrivals are compared as whole lists, and the globals module's methods are
// matched to these by index.
const std::vector<std::string> kGlobalDeclarations = {
    "kCFBundleKQZTypeID as integer",
    "CreateBundleKQZ(url as CFURLKQZ) as CFBundleKQZ",
    "CreateBundleKQZ(file as folderitem) as CFBundleKQZ",
    "GetBundleWithIdentifierKQZ(id as CFStringKQZ) as CFBundleKQZ",
    "GetAllBundlesKQZ as CFArrayKQZ",
    "CreateBundlesFromDirectoryKQZ(url as CFURLKQZ, type as CFStringKQZ) as CFArrayKQZ",
};

// What a host that takes modules receives, in order: five arrivals, with the class between the
// extension modules and the globals module. The record version shows only in the first entry; the
// stamps on the other records are checked separately.
std::vector<std::string> ModuleArrivals(int32_t recordVersion) {
  return {"pluginVersion:" + std::to_string(recordVersion), "module:ApplicationCFBundleExtensionKQZ",
          "module:ConsoleApplicationCFBundleExtensionKQZ", "class:CFBundleKQZ", "module:CFBundleGlobalsKQZ"};
}

// What a host without modules receives: the same features as class extensions and single global
// methods. That makes 1 version + 2 extensions + 1 class + 6 methods = 10 arrivals.
std::vector<std::string> OneByOneArrivals(int32_t recordVersion) {
  std::vector<std::string> out = {"pluginVersion:" + std::to_string(recordVersion),
                                  "classExtension:Application", "classExtension:ConsoleApplication",
                                  "class:CFBundleKQZ"};
  for (const std::string &d : kGlobalDeclarations) out.push_back("method:" + d);
  return out;
}

// An ASSERT that fails in here leaves only this helper; the calling test carries on with the next
// registration. The two size checks must come before properties[0] is read.
void ExpectDebuggingProperty(const hostsim::ModuleCopy &module) {
  ASSERT_EQ(module.propertyCount, 1) << module.name;
  ASSERT_EQ(module.properties.size(), 1u) << module.name;
  const hostsim::PropertyCopy &p = module.properties[0];
  EXPECT_EQ(p.name, "Debugging");
  EXPECT_EQ(p.type, "Boolean");
  EXPECT_EQ(p.flags, 0x26u);
  ASSERT_EQ(p.attributes.size(), 1u);
  EXPECT_EQ(p.attributes[0].name, "Hidden");
  EXPECT_EQ(p.attributes[0].value, "");
  EXPECT_FALSE(p.attributes[0].valueIsNull);
}

// One host version and what the plug-in should make of it: recordVersion is the stamp expected on
// the records, and modules chooses which of the two arrival lists applies.
struct VersionCase {
  const char *name;
  // No value means the host config carries no version at all, which is a different case from NaN.
  std::optional<double> version;
  int32_t recordVersion;
  bool modules;
};

class RegistrationByVersion : public ::testing::TestWithParam<VersionCase> {};

// Loads the plug-in once per version and compares the arrivals as an exact ordered list, so an
// extra, lost or swapped registration fails. The stamps and flags inside the records are then
// checked one by one, since the arrival list does not show them.
TEST_P(RegistrationByVersion, ReachesTheHostInOrderWithStampsAndFlags) {
  const VersionCase &c = GetParam();
  HostConfig config;
  config.version = c.version;
  hostsim::Host host(config);
  FrameLogCapture log;

  hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);

  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(Arrivals(host), c.modules ? ModuleArrivals(c.recordVersion) : OneByOneArrivals(c.recordVersion));
  EXPECT_TRUE(host.registrationErrors().empty()) << ::testing::PrintToString(host.registrationErrors());
  EXPECT_TRUE(log.messages().empty()) << ::testing::PrintToString(log.messages());

  std::optional<hostsim::ClassCopy> bundle = host.findClass("CFBundleKQZ");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->version, c.recordVersion);
  EXPECT_EQ(bundle->dataSize, 0) << "the instance data is the base class's alone";

  // One loop serves both kinds of host: the extension and method checks apply to the one-by-one
  // path, the module checks to the other, and a kind that did not arrive is simply not visited.
  for (const Registration &r : host.registrations()) {
    if (r.kind == RegistrationKind::ClassExtension) {
      EXPECT_EQ(r.cls.version, c.recordVersion) << r.cls.name;
      ASSERT_EQ(r.cls.methods.size(), 1u);
      EXPECT_EQ(r.cls.methods[0].declaration, "MainBundleKQZ as CFBundleKQZ");
      // The flags differ by class. The module form of the same two methods is expected below with
      // the same values plus 0x10: 0x200 becomes 0x210 and 0x8 becomes 0x18.
      EXPECT_EQ(r.cls.methods[0].flags, r.cls.name == "Application" ? 0x200u : 0x8u);
    }
    if (r.kind == RegistrationKind::Method) {
      EXPECT_EQ(r.method.flags, 4u) << r.method.declaration;
    }
    // Everything after this line in the loop is for modules alone.
    if (r.kind != RegistrationKind::Module) continue;
    EXPECT_EQ(r.module.version, c.recordVersion) << r.module.name;
    EXPECT_EQ(r.module.flags, 4u) << r.module.name;
    ExpectDebuggingProperty(r.module);
  }
  // Without modules the lookups below would find nothing and fail.
  if (!c.modules) return;

  struct ExtensionModule {
    const char *name;
    const char *declaration;
    uint32_t flags;
  };
  for (const ExtensionModule &e :
       {ExtensionModule{"ApplicationCFBundleExtensionKQZ",
                        "MainBundleKQZ(extends ref as Application) as CFBundleKQZ", 0x210},
        ExtensionModule{"ConsoleApplicationCFBundleExtensionKQZ",
                        "MainBundleKQZ(extends ref as ConsoleApplication) as CFBundleKQZ", 0x18}}) {
    std::optional<hostsim::ModuleCopy> m = host.findModule(e.name);
    ASSERT_TRUE(m) << e.name;
    ASSERT_EQ(m->methods.size(), 1u) << e.name;
    EXPECT_EQ(m->methods[0].declaration, e.declaration);
    EXPECT_EQ(m->methods[0].flags, e.flags);
  }
  std::optional<hostsim::ModuleCopy> globals = host.findModule("CFBundleGlobalsKQZ");
  ASSERT_TRUE(globals);
  // Checked with ASSERT because the loop indexes methods by the length of the expected list.
  ASSERT_EQ(globals->methods.size(), kGlobalDeclarations.size());
  for (size_t i = 0; i < kGlobalDeclarations.size(); ++i) {
    EXPECT_EQ(globals->methods[i].declaration, kGlobalDeclarations[i]);
    // 0x14 is the 4 expected on a method registered singly, plus 0x10, the same step as for the
    // extension methods.
    EXPECT_EQ(globals->methods[i].flags, 0x14u) << kGlobalDeclarations[i];
  }
  // The three modules share the one property record, so the one switch.
  EXPECT_EQ(host.findModule("ApplicationCFBundleExtensionKQZ")->properties[0].received,
            globals->properties[0].received);
}

// The values sit on both sides of the changes: 2012.99 still gives 10, 2013.0 gives 11 and brings
// modules, 2013.03 gives 12, and 2013.04 gives 13, which stays from there on. At 3000.0 the stamp
// is still 13 but the host is served one by one again, so the stamp alone does not decide the
// path.
INSTANTIATE_TEST_SUITE_P(
    Versions, RegistrationByVersion,
    ::testing::Values(VersionCase{"None", std::nullopt, 9, false}, VersionCase{"NaN", kNaN, 9, false},
                      VersionCase{"V2011_0", 2011.0, 9, false}, VersionCase{"V2012_0", 2012.0, 10, false},
                      VersionCase{"V2012_99", 2012.99, 10, false}, VersionCase{"V2013_0", 2013.0, 11, true},
                      VersionCase{"V2013_03", 2013.03, 12, true}, VersionCase{"V2013_04", 2013.04, 13, true},
                      VersionCase{"V2015_0", 2015.0, 13, true}, VersionCase{"V2019_0", 2019.0, 13, true},
                      VersionCase{"V2020_02", 2020.02, 13, true}, VersionCase{"V3000_0", 3000.0, 13, false}),
    [](const ::testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.name); });

// With a null resolver the load still has to succeed. The empty lookup list shows that no service
// was asked for, beyond nothing being registered.
TEST(RegistrationWithoutResolver, RegistersNothing) {
  hostsim::Host host;
  hostsim::LoadOptions options;
  options.nullResolver = true;

  hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH, options);

  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_TRUE(host.registrations().empty());
  EXPECT_TRUE(host.lookups().empty());
}

// A host lacking one service, the arrivals that remain, and how many times that service should be
// looked up. A service that is missing is asked for again at each step that needs it, so the count
// equals the number of such steps: 6 for the methods, 3 for the modules, 2 for the extensions.
struct MissingCase {
  const char *name;
  HostConfig config;
  std::vector<std::string> arrivals;
  const char *askedFor;
  int64_t timesAsked;
};

class RegistrationWithMissingServices : public ::testing::TestWithParam<MissingCase> {};

// The load must report success even with a service missing; the loss shows only in the shorter
// arrival list.
TEST_P(RegistrationWithMissingServices, SkipOnlyTheStepsThatNeedThem) {
  const MissingCase &c = GetParam();
  hostsim::Host host(c.config);

  hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);

  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(Arrivals(host), c.arrivals);
  EXPECT_EQ(host.lookupCount(c.askedFor), c.timesAsked);
}

// Drops the entries that begin with prefix and keeps the order of the rest. The colon matters:
// "class:" removes "class:CFBundleKQZ" but leaves "classExtension:Application". Since only the
// start is compared, "module:Application" does not touch
// "module:ConsoleApplicationCFBundleExtensionKQZ". The list is taken by value so its strings can
// be moved out.
std::vector<std::string> Without(std::vector<std::string> all, const std::string &prefix) {
  std::vector<std::string> out;
  for (std::string &a : all) {
    if (a.rfind(prefix, 0) != 0) out.push_back(std::move(a));
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Services, RegistrationWithMissingServices,
    ::testing::Values(
        MissingCase{"NoRegisterMethod", HostConfig{}.withVersion(2012.0).lacks("PluginRegisterMethod"),
                    Without(OneByOneArrivals(10), "method:"), "PluginRegisterMethod", 6},
        MissingCase{"NoRegisterModule",
                    HostConfig{}.withVersion(2015.0).lacks("PluginRegisterModule"),
                    {"pluginVersion:13", "class:CFBundleKQZ"},
                    "PluginRegisterModule",
                    3},
        MissingCase{"NoRegisterClass", HostConfig{}.withVersion(2015.0).lacks("PluginRegisterClass"),
                    Without(ModuleArrivals(13), "class:"), "PluginRegisterClass", 1},
        MissingCase{"NoRegisterClassExtension",
                    HostConfig{}.withVersion(2011.0).lacks("PluginRegisterClassExtension"),
                    Without(OneByOneArrivals(9), "classExtension:"), "PluginRegisterClassExtension", 2},
        MissingCase{"NoPluginVersion", HostConfig{}.withVersion(2015.0).lacks("RegisterPluginVersion"),
                    Without(ModuleArrivals(13), "pluginVersion:"), "RegisterPluginVersion", 1},
        MissingCase{"NoVersionService", HostConfig{}.withoutVersion(), OneByOneArrivals(9),
                    "REALGetRBVersion", 1},
        // A service once found stays cached: asked once for the three modules.
        MissingCase{"ModuleServiceCached", HostConfig{}.withVersion(2015.0), ModuleArrivals(13),
                    "PluginRegisterModule", 1}),
    [](const ::testing::TestParamInfo<MissingCase> &info) { return std::string(info.param.name); });

// The version has to lead to a path that calls the service, or the throw would never happen.
struct ThrowingCase {
  const char *service;
  double version;
  std::vector<std::string> arrivals;  // every step the throw does not belong to
  int64_t calls;                      // of the throwing service: each step still tries
};

// Found by GoogleTest through argument-dependent lookup, so a failing case prints its service name
// instead of the raw bytes of the struct.
void PrintTo(const ThrowingCase &c, std::ostream *os) { *os << c.service; }

class RegistrationWithThrowingServices : public ::testing::TestWithParam<ThrowingCase> {};

// A service that throws at one step costs that step alone and never unwinds
// into the host.
TEST_P(RegistrationWithThrowingServices, CostOnlyTheirOwnStep) {
  const ThrowingCase &c = GetParam();
  hostsim::Host host(HostConfig{}.withVersion(c.version).throwsValue(c.service, std::runtime_error("load")));

  hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);

  // An exception that escaped the entry point would show here or end the test, so success is part
  // of what is being tested.
  EXPECT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(Arrivals(host), c.arrivals);
  // The call count shows that one throw does not stop the later steps: the module service is
  // called 3 times though the first call already threw.
  EXPECT_EQ(host.callCount(c.service), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Services, RegistrationWithThrowingServices,
    ::testing::Values(
        // No version read: the host counts as 0.0.
        ThrowingCase{"REALGetRBVersion", 2015.0, OneByOneArrivals(9), 1},
        ThrowingCase{"RegisterPluginVersion", 2015.0, Without(ModuleArrivals(13), "pluginVersion:"), 1},
        ThrowingCase{"PluginRegisterModule", 2015.0, {"pluginVersion:13", "class:CFBundleKQZ"}, 3},
        ThrowingCase{"PluginRegisterClass", 2015.0, Without(ModuleArrivals(13), "class:"), 1},
        ThrowingCase{"PluginRegisterClassExtension", 2011.0, Without(OneByOneArrivals(9), "classExtension:"),
                     2},
        ThrowingCase{"PluginRegisterMethod", 2011.0, Without(OneByOneArrivals(9), "method:"), 6}),
    [](const ::testing::TestParamInfo<ThrowingCase> &info) { return std::string(info.param.service); });

// The load makes four such allocations for each extension module and three for the globals module,
// so 0 to 3 belong to the first, 4 to 7 to the second and 8 to 10 to the globals. Index 5, for
// example, is the second module's method array.
struct AllocationCase {
  long at;  // the zeroed allocation of the load that fails
  std::vector<std::string> arrivals;
  const char *message;
};

class RegistrationWithAllocationFailures : public ::testing::TestWithParam<AllocationCase> {
 protected:
  // The failure setting is global and outlives the test body, so it is cleared here as well, for a
  // test that ends early.
  void TearDown() override { CFStandInFailAllocationAt(-1); }
};

// One failed allocation should cost one module and write one message; the modules after it still
// arrive.
TEST_P(RegistrationWithAllocationFailures, LogTheWarningAndDropOnlyThatModule) {
  hostsim::Host host(HostConfig{}.withVersion(2015.0));
  ScopedDebugEnv debug(nullptr);  // the warnings are written with the switch off
  FrameLogCapture log;
  // Set only after the host and the log capture exist, and cleared right after the load, so their
  // own work stays outside the armed span.
  CFStandInFailAllocationAt(GetParam().at);

  hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);
  CFStandInFailAllocationAt(-1);

  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(Arrivals(host), GetParam().arrivals);
  // The whole log is compared, so a second message, or none, fails too.
  EXPECT_EQ(log.messages(), std::vector<std::string>{GetParam().message});
}

// Expected when a module's record or its name cannot be allocated; the other text is for the
// method array.
const char kModuleWarning[] = "KQZ Debug: Warning: Failed to allocate memory for module definition.";
const char kMethodWarning[] = "KQZ Debug: Warning: Failed to allocate memory for method definitions.";

// Per extension module: record, method array, declaration, name; then the
// globals module: record, method array, name.
INSTANTIATE_TEST_SUITE_P(
    Allocations, RegistrationWithAllocationFailures,
    ::testing::Values(
        AllocationCase{0, Without(ModuleArrivals(13), "module:Application"), kModuleWarning},
        AllocationCase{1, Without(ModuleArrivals(13), "module:Application"), kMethodWarning},
        AllocationCase{3, Without(ModuleArrivals(13), "module:Application"), kModuleWarning},
        AllocationCase{4, Without(ModuleArrivals(13), "module:Console"), kModuleWarning},
        AllocationCase{5, Without(ModuleArrivals(13), "module:Console"), kMethodWarning},
        AllocationCase{8, Without(ModuleArrivals(13), "module:CFBundleGlobals"), kModuleWarning},
        AllocationCase{9, Without(ModuleArrivals(13), "module:CFBundleGlobals"), kMethodWarning},
        AllocationCase{10, Without(ModuleArrivals(13), "module:CFBundleGlobals"), kModuleWarning}));

// A null value leaves the variable unset; debugging is the integer the property should then read.
struct SwitchCase {
  const char *value;
  int64_t debugging;
};

class DebugSwitchAtLoad : public ::testing::TestWithParam<SwitchCase> {};

// The variable has to be in place before the load, so the guard is built ahead of the host.
TEST_P(DebugSwitchAtLoad, IsReadFromKQZDEBUG) {
  ScopedDebugEnv debug(GetParam().value);
  hostsim::Host host(HostConfig{}.withVersion(2015.0));
  ASSERT_TRUE(host.load(KQZ_PLUGIN_PATH).ok);

  hostsim::CallResult read = host.getProperty("CFBundleGlobalsKQZ", "Debugging");

  ASSERT_TRUE(read.ok()) << read.error;
  // Streaming a null char pointer is not allowed, so the unset case gets its own text.
  EXPECT_EQ(read.integer, GetParam().debugging) << (GetParam().value ? GetParam().value : "(unset)");
}

// Letter case does not matter ("YeS" gives 1) and a trailing space is tolerated ("yes " gives 1),
// while "on" does not switch it on.
INSTANTIATE_TEST_SUITE_P(Values, DebugSwitchAtLoad,
                         ::testing::Values(SwitchCase{"1", 1}, SwitchCase{"TRUE", 1}, SwitchCase{"True", 1},
                                           SwitchCase{"YeS", 1}, SwitchCase{"0", 0}, SwitchCase{"on", 0},
                                           SwitchCase{"no", 0}, SwitchCase{"", 0}, SwitchCase{"yes ", 1},
                                           SwitchCase{" no ", 0}, SwitchCase{nullptr, 0}));

// Sets the property through one module at a time and reads it back through all three, so a module
// with a switch of its own would give a stale answer.
TEST(DebugSwitchProperty, IsOneSwitchSharedByTheThreeModules) {
  ScopedDebugEnv debug(nullptr);
  hostsim::Host host(HostConfig{}.withVersion(2015.0));
  ASSERT_TRUE(host.load(KQZ_PLUGIN_PATH).ok);
  struct Step {
    const char *setOn;
    int64_t value;
    int64_t read;
  };
  // From off at load, the steps go on, off, on, so each write has to change what is read. Any
  // nonzero value reads back as 1: 2 and -1 both do.
  for (Step step : {Step{"ApplicationCFBundleExtensionKQZ", 2, 1}, Step{"CFBundleGlobalsKQZ", 0, 0},
                    Step{"ConsoleApplicationCFBundleExtensionKQZ", -1, 1}}) {
    ASSERT_TRUE(host.setProperty(step.setOn, "Debugging", hostsim::Arg::integer(step.value)).ok());
    for (const char *module : {"CFBundleGlobalsKQZ", "ApplicationCFBundleExtensionKQZ",
                               "ConsoleApplicationCFBundleExtensionKQZ"}) {
      hostsim::CallResult read = host.getProperty(module, "Debugging");
      ASSERT_TRUE(read.ok()) << read.error;
      EXPECT_EQ(read.integer, step.read)
          << "set " << step.value << " on " << step.setOn << ", read on " << module;
    }
  }
}

}  // namespace
