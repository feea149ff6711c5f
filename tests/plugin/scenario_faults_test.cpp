// Fault injection: every host service the plug-in uses, absent, answering null
// and throwing, under the scenarios that reach it; and every allocation of the
// load failing in turn. Nothing may escape into the host, the written failure
// outcomes must hold, and the plug-in must give back what it locked.
#include <CFStandIn/Platform.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostsim/host.h"

namespace {

using hostsim::ServiceMode;

const std::string kSampleApp = std::string(KQZ_EXAMPLES_DIR) + "/Sample.app";
constexpr double kModuleHost = 2015.0;
constexpr double kOldHost = 2011.0;

// --- What a scenario observed, as one line ---------------------------------

enum class Probe {
  Load,                // what the load registered
  CreateFromFolder,    // CreateBundleKQZ(FolderItem), then its Identifier
  MainBundle,          // CFBundleKQZ.MainBundle
  MainBundleUntagged,  // the same, with instances that lack the tag
  PackageType,         // PackageMacType of the sample bundle
  Raise,               // PackageMacType while the string build throws
};

std::string RegistrationSummary(hostsim::Host &host, const hostsim::LoadResult &loaded, const char *service) {
  int classes = 0, extensions = 0, modules = 0, methods = 0;
  for (const hostsim::Registration &r : host.registrations()) {
    if (r.load != loaded.load) continue;
    classes += r.kind == hostsim::RegistrationKind::Class;
    extensions += r.kind == hostsim::RegistrationKind::ClassExtension;
    modules += r.kind == hostsim::RegistrationKind::Module;
    methods += r.kind == hostsim::RegistrationKind::Method;
  }
  std::optional<int32_t> record = host.pluginVersion();
  return "record " + (record ? std::to_string(*record) : std::string("-")) + " classes " +
         std::to_string(classes) + " extensions " + std::to_string(extensions) + " modules " +
         std::to_string(modules) + " methods " + std::to_string(methods) + " asked " +
         std::to_string(host.lookupCount(service));
}

std::string Describe(hostsim::Host &host, const hostsim::CallResult &r) {
  if (r.exception) {
    return "raised " + r.exception->className + " message " + r.exception->message.value_or("nil") +
           " errno " + std::to_string(r.exception->errorNumber);
  }
  if (!r.ok()) return "error " + r.error;
  if (r.string) return "string " + r.string.utf8();
  if (!r.object) return "nil";
  if (host.isA(r.object.get(), "CFBundleKQZ")) return "bundle";
  return "object " + host.className(r.object.get());
}

std::string CFText(const void *ref) {
  if (ref == nullptr || CFGetTypeID(ref) != CFStringGetTypeID()) return "(none)";
  char buffer[512] = {};
  if (!CFStringGetCString(static_cast<CFStringRef>(ref), buffer, sizeof buffer, kCFStringEncodingUTF8))
    return "?";
  return buffer;
}

// `arm` makes the service misbehave; a probe that needs the service to set
// its scene up (a bundle needs "PluginNewInstance") arms it only afterwards.
std::string RunProbe(Probe probe, hostsim::Host &host, const hostsim::LoadResult &loaded, const char *service,
                     const std::function<void()> &arm) {
  switch (probe) {
    case Probe::Load:
      return RegistrationSummary(host, loaded, service);
    case Probe::CreateFromFolder: {
      hostsim::Object folder = host.newFolderItem(kSampleApp);
      hostsim::CallResult made = host.callGlobal("CreateBundleKQZ", {folder});
      std::string seen = Describe(host, made);
      if (seen != "bundle") return seen;
      hostsim::CallResult id = host.callMethod(made.object, "Identifier");
      return "bundle " + CFText(id.object ? host.cfRef(id.object.get()) : nullptr);
    }
    case Probe::MainBundle:
    case Probe::MainBundleUntagged:
      return Describe(host, host.callShared("CFBundleKQZ", "MainBundle"));
    case Probe::PackageType:
    case Probe::Raise: {
      hostsim::Object folder = host.newFolderItem(kSampleApp);
      hostsim::CallResult made = host.callGlobal("CreateBundleKQZ", {folder});
      if (!made.object) return "no bundle to ask: " + Describe(host, made);
      arm();
      return Describe(host, host.callMethod(made.object, "PackageMacType"));
    }
  }
  return "?";
}

// --- The table --------------------------------------------------------------

// What the host's bookkeeping must show afterwards.
enum class Books {
  Clean,            // the audit is clean
  PluginLocksLeft,  // the unlock service failed: the plug-in's locks stay, nothing else is wrong
  HostLied,         // the host claimed a lock it did not take: it may see unbalanced unlocks
};

struct FaultCase {
  const char *service;
  ServiceMode mode;
  Probe probe;
  double version;
  const char *expected;  // the probe's one line; null: any answer, as long as nothing escapes
  Books books = Books::Clean;
  bool bytePath = false;  // the host leaves string conversion to the plug-in
  bool late = false;      // the service misbehaves only once the scene is set up
};

const char *ModeName(ServiceMode mode) {
  switch (mode) {
    case ServiceMode::Absent:
      return "Absent";
    case ServiceMode::AnswersNull:
      return "AnswersNull";
    case ServiceMode::Throws:
      return "Throws";
    default:
      return "Present";
  }
}

std::string CaseName(const FaultCase &c) {
  std::string name;
  for (const char *p = c.service; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  static const char *const kProbeNames[] = {"Load", "Folder", "Main", "Untagged", "PackageType", "Raise"};
  return name + "_" + ModeName(c.mode) + "_" + kProbeNames[static_cast<int>(c.probe)] +
         (c.version < 2012.0 ? "_OldHost" : "") + (c.bytePath ? "_BytePath" : "") + (c.late ? "_Late" : "");
}

void PrintTo(const FaultCase &c, std::ostream *os) { *os << CaseName(c); }

constexpr const char *kSample = "bundle com.example.sample";
constexpr const char *kRaisedRange = "raised OutOfBoundsException message nil errno 0";
constexpr const char *kLenB = hostsim::kLenBDeclaration;

using M = ServiceMode;
using P = Probe;

const FaultCase kFaultCases[] = {
    // Registration at load: a failing service costs its own step alone.
    {"REALGetRBVersion", M::Absent, P::Load, kModuleHost,
     "record 9 classes 1 extensions 2 modules 0 methods 6 asked 1"},
    {"REALGetRBVersion", M::AnswersNull, P::Load, kModuleHost,
     "record 9 classes 1 extensions 2 modules 0 methods 6 asked 1"},
    {"REALGetRBVersion", M::Throws, P::Load, kModuleHost,
     "record 9 classes 1 extensions 2 modules 0 methods 6 asked 1"},
    {"RegisterPluginVersion", M::Absent, P::Load, kModuleHost,
     "record - classes 1 extensions 0 modules 3 methods 0 asked 1"},
    {"RegisterPluginVersion", M::AnswersNull, P::Load, kModuleHost,
     "record - classes 1 extensions 0 modules 3 methods 0 asked 1"},
    {"RegisterPluginVersion", M::Throws, P::Load, kModuleHost,
     "record - classes 1 extensions 0 modules 3 methods 0 asked 1"},
    {"PluginRegisterClass", M::Absent, P::Load, kModuleHost,
     "record 13 classes 0 extensions 0 modules 3 methods 0 asked 1"},
    {"PluginRegisterClass", M::AnswersNull, P::Load, kModuleHost,
     "record 13 classes 0 extensions 0 modules 3 methods 0 asked 1"},
    {"PluginRegisterClass", M::Throws, P::Load, kModuleHost,
     "record 13 classes 0 extensions 0 modules 3 methods 0 asked 1"},
    // Asked once per module while it is missing.
    {"PluginRegisterModule", M::Absent, P::Load, kModuleHost,
     "record 13 classes 1 extensions 0 modules 0 methods 0 asked 3"},
    {"PluginRegisterModule", M::AnswersNull, P::Load, kModuleHost,
     "record 13 classes 1 extensions 0 modules 0 methods 0 asked 1"},
    {"PluginRegisterModule", M::Throws, P::Load, kModuleHost,
     "record 13 classes 1 extensions 0 modules 0 methods 0 asked 1"},
    {"PluginRegisterClassExtension", M::Absent, P::Load, kOldHost,
     "record 9 classes 1 extensions 0 modules 0 methods 6 asked 2"},
    {"PluginRegisterClassExtension", M::AnswersNull, P::Load, kOldHost,
     "record 9 classes 1 extensions 0 modules 0 methods 6 asked 1"},
    {"PluginRegisterClassExtension", M::Throws, P::Load, kOldHost,
     "record 9 classes 1 extensions 0 modules 0 methods 6 asked 1"},
    // Asked once per global function while it is missing.
    {"PluginRegisterMethod", M::Absent, P::Load, kOldHost,
     "record 9 classes 1 extensions 2 modules 0 methods 0 asked 6"},
    {"PluginRegisterMethod", M::AnswersNull, P::Load, kOldHost,
     "record 9 classes 1 extensions 2 modules 0 methods 0 asked 1"},
    {"PluginRegisterMethod", M::Throws, P::Load, kOldHost,
     "record 9 classes 1 extensions 2 modules 0 methods 0 asked 1"},

    // A FolderItem's path into CoreFoundation.
    {"REALGetPropValueString", M::Absent, P::CreateFromFolder, kModuleHost, "nil"},
    {"REALGetPropValueString", M::AnswersNull, P::CreateFromFolder, kModuleHost, "nil"},
    {"REALGetPropValueString", M::Throws, P::CreateFromFolder, kModuleHost, "nil"},
    // No encoding counts as Mac Roman; the host still converts.
    {"REALGetStringEncoding", M::Absent, P::CreateFromFolder, kModuleHost, kSample},
    {"REALGetStringEncoding", M::AnswersNull, P::CreateFromFolder, kModuleHost, kSample},
    {"REALGetStringEncoding", M::Throws, P::CreateFromFolder, kModuleHost, "nil"},
    {"REALGetStringCFString", M::Absent, P::CreateFromFolder, kModuleHost, kSample},
    {"REALGetStringCFString", M::AnswersNull, P::CreateFromFolder, kModuleHost, kSample},
    {"REALGetStringCFString", M::Throws, P::CreateFromFolder, kModuleHost, "nil"},
    {"REALGetStringCFString", M::AnswersNull, P::CreateFromFolder, kOldHost, kSample},
    // The byte path: without a lock service the bytes are read unlocked.
    {"REALLockString", M::Absent, P::CreateFromFolder, kModuleHost, kSample, Books::Clean, true},
    {"REALLockString", M::AnswersNull, P::CreateFromFolder, kModuleHost, nullptr, Books::HostLied, true},
    {"REALLockString", M::Throws, P::CreateFromFolder, kModuleHost, "nil", Books::Clean, true},
    // Without bytes or without a count, CoreFoundation gets no text (never a
    // null pointer with a count); what the empty path names is not this table's.
    {"StringGetCString", M::Absent, P::CreateFromFolder, kModuleHost, nullptr, Books::Clean, true},
    {"StringGetCString", M::AnswersNull, P::CreateFromFolder, kModuleHost, nullptr, Books::Clean, true},
    {"StringGetCString", M::Throws, P::CreateFromFolder, kModuleHost, "nil", Books::Clean, true},
    {"REALLoadGlobalMethod", M::Absent, P::CreateFromFolder, kModuleHost, nullptr, Books::Clean, true},
    {"REALLoadGlobalMethod", M::AnswersNull, P::CreateFromFolder, kModuleHost, nullptr, Books::Clean, true},
    {"REALLoadGlobalMethod", M::Throws, P::CreateFromFolder, kModuleHost, "nil", Books::Clean, true},
    {kLenB, M::Absent, P::CreateFromFolder, kModuleHost, nullptr, Books::Clean, true},
    {kLenB, M::AnswersNull, P::CreateFromFolder, kModuleHost, nullptr, Books::Clean, true},
    {kLenB, M::Throws, P::CreateFromFolder, kModuleHost, "nil", Books::Clean, true},
    {"REALUnlockString", M::Absent, P::CreateFromFolder, kModuleHost, kSample, Books::PluginLocksLeft},
    {"REALUnlockString", M::AnswersNull, P::CreateFromFolder, kModuleHost, kSample, Books::PluginLocksLeft},
    {"REALUnlockString", M::Throws, P::CreateFromFolder, kModuleHost, nullptr, Books::PluginLocksLeft},
    {"REALUnlockString", M::Absent, P::CreateFromFolder, kModuleHost, kSample, Books::PluginLocksLeft, true},

    // Wrapping results.
    {"PluginNewInstance", M::Absent, P::MainBundle, kModuleHost, "nil"},
    {"PluginNewInstance", M::AnswersNull, P::MainBundle, kModuleHost, "nil"},
    {"PluginNewInstance", M::Throws, P::MainBundle, kModuleHost, "nil"},
    // An untagged instance is given back; without the unlock service it cannot be.
    {"REALUnlockObject", M::Absent, P::MainBundleUntagged, kModuleHost, "nil", Books::PluginLocksLeft},
    {"REALUnlockObject", M::AnswersNull, P::MainBundleUntagged, kModuleHost, "nil", Books::PluginLocksLeft},
    {"REALUnlockObject", M::Throws, P::MainBundleUntagged, kModuleHost, "nil", Books::PluginLocksLeft},

    // Host strings from the package codes.
    {"REALBuildStringWithEncoding", M::Absent, P::PackageType, kModuleHost, "nil"},
    {"REALBuildStringWithEncoding", M::AnswersNull, P::PackageType, kModuleHost, "nil"},
    {"REALBuildStringWithEncoding", M::Throws, P::PackageType, kModuleHost, kRaisedRange},
    {"REALBuildString", M::Absent, P::PackageType, kOldHost, "nil"},
    {"REALBuildString", M::AnswersNull, P::PackageType, kOldHost, "nil"},
    {"REALBuildString", M::Throws, P::PackageType, kOldHost, kRaisedRange},
    {"REALSetStringEncoding", M::Absent, P::PackageType, kOldHost, "string APPL"},
    {"REALSetStringEncoding", M::AnswersNull, P::PackageType, kOldHost, "string APPL"},
    // The string built before the throw is given back.
    {"REALSetStringEncoding", M::Throws, P::PackageType, kOldHost, kRaisedRange},

    // The raise path (the string build throws std::out_of_range; the message's
    // own build throws too, so "Message" is nil).
    // (An absent "PluginNewInstance" leaves no bundle to ask: see MainBundle.)
    {"PluginNewInstance", M::AnswersNull, P::Raise, kModuleHost, "nil", Books::Clean, false, true},
    {"PluginNewInstance", M::Throws, P::Raise, kModuleHost, "nil", Books::Clean, false, true},
    // The exception class's own initial "Message" stays.
    {"REALSetPropValueString", M::Absent, P::Raise, kModuleHost,
     "raised OutOfBoundsException message  errno 0"},
    {"REALSetPropValueString", M::AnswersNull, P::Raise, kModuleHost,
     "raised OutOfBoundsException message  errno 0"},
    {"REALSetPropValueString", M::Throws, P::Raise, kModuleHost, nullptr},
    {"REALSetPropValueInteger", M::Absent, P::Raise, kModuleHost, kRaisedRange},
    {"REALSetPropValueInteger", M::AnswersNull, P::Raise, kModuleHost, kRaisedRange},
    {"REALSetPropValueInteger", M::Throws, P::Raise, kModuleHost, nullptr},
    {"RuntimeRaiseException", M::Absent, P::Raise, kModuleHost, "nil"},
    {"RuntimeRaiseException", M::AnswersNull, P::Raise, kModuleHost, "nil"},
    {"RuntimeRaiseException", M::Throws, P::Raise, kModuleHost, nullptr},
    {"REALUnlockObject", M::Absent, P::Raise, kModuleHost, kRaisedRange, Books::PluginLocksLeft},
    {"REALUnlockObject", M::AnswersNull, P::Raise, kModuleHost, kRaisedRange, Books::PluginLocksLeft},
    {"REALUnlockObject", M::Throws, P::Raise, kModuleHost, nullptr, Books::PluginLocksLeft},
};

// --- The fixture --------------------------------------------------------------

// Collects every message the plug-in writes, quietly.
struct LogCapture {
  std::mutex mutex;
  std::vector<std::string> messages;
  static void Sink(void *context, const char *message) {
    auto *self = static_cast<LogCapture *>(context);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->messages.emplace_back(message);
  }
};

class FaultFixture {
 protected:
  void Quiet() {
    CFStandInSetSyslogEnabled(false);
    previous_ = CFStandInSetLogSink(LogCapture::Sink, &log_);
  }
  void Loud() {
    CFStandInFailAllocationAt(-1);
    CFStandInSetLogSink(previous_, nullptr);
    CFStandInSetSyslogEnabled(true);
  }
  static void ExpectNothingEscaped(const hostsim::Host &host) {
    for (const std::string &fault : host.faults()) {
      EXPECT_EQ(fault.find("escaped"), std::string::npos) << fault;
    }
  }
  LogCapture log_;
  CFStandInLogSink previous_ = nullptr;
};

class ServiceFaults : public ::testing::TestWithParam<FaultCase>, protected FaultFixture {
 protected:
  void SetUp() override { Quiet(); }
  void TearDown() override { Loud(); }
};

TEST_P(ServiceFaults, FailureOutcomeHoldsAndNothingEscapes) {
  const FaultCase &c = GetParam();
  hostsim::HostConfig config;
  config.withVersion(c.version);
  if (c.bytePath) config.answersNull("REALGetStringCFString");
  if (c.probe == Probe::Raise) config.throwsValue("REALBuildStringWithEncoding", std::out_of_range("index"));
  if (c.probe == Probe::MainBundleUntagged) config.stampTag("CFBundleKQZ", false);
  hostsim::ServiceBehaviour fault{c.mode, nullptr, 0};
  if (c.mode == ServiceMode::Throws) fault.exception = std::make_exception_ptr(std::out_of_range("index"));
  if (!c.late) config.services[c.service] = fault;
  hostsim::Host host(config);
  hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);
  ASSERT_TRUE(loaded.ok) << loaded.error;

  const std::string seen = RunProbe(c.probe, host, loaded, c.service, [&] {
    if (c.late) host.setService(c.service, fault);
  });
  if (c.expected != nullptr) {
    EXPECT_EQ(seen, c.expected);
  }
  EXPECT_EQ(seen.rfind("error ", 0), std::string::npos) << seen;
  // The scenario reaches the service (the byte-count method through its loader).
  const char *asked = c.service == std::string(kLenB) ? "REALLoadGlobalMethod" : c.service;
  EXPECT_GE(host.lookupCount(asked) + host.callCount(asked), 1) << asked << " was never reached";

  ExpectNothingEscaped(host);
  hostsim::Audit audit = host.audit();
  switch (c.books) {
    case Books::Clean:
      EXPECT_TRUE(audit.clean()) << audit.text();
      break;
    case Books::PluginLocksLeft:
      EXPECT_TRUE(audit.faults.empty() && audit.registrationErrors.empty() && audit.retainChanges.empty())
          << audit.text();
      EXPECT_FALSE(audit.objectsLockedByPlugin.empty() && audit.stringsLockedByPlugin.empty())
          << "the failing unlock service was not needed: " << audit.text();
      break;
    case Books::HostLied:
      EXPECT_TRUE(audit.registrationErrors.empty() && audit.retainChanges.empty()) << audit.text();
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryService, ServiceFaults, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase> &info) {
                           return CaseName(info.param);
                         });

// --- Allocation failures at load ---------------------------------------------

class LoadAllocationFaults : public ::testing::Test, protected FaultFixture {
 protected:
  void SetUp() override { Quiet(); }
  void TearDown() override { Loud(); }

  int modulesRegistered(hostsim::Host &host, const hostsim::LoadResult &loaded) {
    int modules = 0;
    for (const hostsim::Registration &r : host.registrations()) {
      modules += r.load == loaded.load && r.kind == hostsim::RegistrationKind::Module;
    }
    return modules;
  }
};

// The allocations of a module host's load, in the order the modules are
// built (record, method array, declarations, name copy; the globals module
// shares the declarations of its static table), and what each failure costs.
struct LoadAllocation {
  const char *lostModule;
  const char *warning;  // after the prefix; null: nothing is logged
};
constexpr const char *kApplicationModule = "ApplicationCFBundleExtensionKQZ";
constexpr const char *kConsoleModule = "ConsoleApplicationCFBundleExtensionKQZ";
constexpr const char *kGlobalsModule = "CFBundleGlobalsKQZ";
constexpr const char *kModuleWarning = "Warning: Failed to allocate memory for module definition.";
constexpr const char *kMethodsWarning = "Warning: Failed to allocate memory for method definitions.";
const LoadAllocation kLoadAllocations[] = {
    {kApplicationModule, kModuleWarning},
    {kApplicationModule, kMethodsWarning},
    {kApplicationModule, nullptr},         // the spliced declaration's copy
    {kApplicationModule, kModuleWarning},  // the name's copy
    {kConsoleModule, kModuleWarning},
    {kConsoleModule, kMethodsWarning},
    {kConsoleModule, nullptr},
    {kConsoleModule, kModuleWarning},
    {kGlobalsModule, kModuleWarning},
    {kGlobalsModule, kMethodsWarning},
    {kGlobalsModule, kModuleWarning},
};

TEST_F(LoadAllocationFaults, EachAllocationFailingInTurnCostsItsModuleAndIsLoggedAsWritten) {
  long allocations = 0;
  {
    hostsim::Host host(hostsim::HostConfig{}.withVersion(kModuleHost));
    const long before = CFStandInAllocationCount();
    hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);
    allocations = CFStandInAllocationCount() - before;
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(modulesRegistered(host, loaded), 3);
  }
  ASSERT_EQ(allocations, static_cast<long>(std::size(kLoadAllocations)));

  for (long n = 0; n < allocations; ++n) {
    const LoadAllocation &expected = kLoadAllocations[n];
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    {
      std::lock_guard<std::mutex> lock(log_.mutex);
      log_.messages.clear();
    }
    hostsim::Host host(hostsim::HostConfig{}.withVersion(kModuleHost));
    CFStandInFailAllocationAt(n);
    hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);
    CFStandInFailAllocationAt(-1);
    ASSERT_TRUE(loaded.ok) << loaded.error;

    // That module is lost; the rest of the interface arrives.
    EXPECT_EQ(modulesRegistered(host, loaded), 2);
    for (const char *module : {kApplicationModule, kConsoleModule, kGlobalsModule}) {
      EXPECT_EQ(host.findModule(module).has_value(), module != expected.lostModule) << module;
    }
    EXPECT_TRUE(host.findClass("CFBundleKQZ").has_value());
    EXPECT_EQ(host.pluginVersion(), 13);
    std::vector<std::string> messages;
    {
      std::lock_guard<std::mutex> lock(log_.mutex);
      messages = log_.messages;
    }
    std::vector<std::string> written;
    if (expected.warning != nullptr) written.push_back(std::string("KQZ Debug: ") + expected.warning);
    for (std::string &m : messages) {
      while (!m.empty() && m.back() == '\n') m.pop_back();
    }
    EXPECT_EQ(messages, written);

    // The plug-in still answers host code.
    hostsim::CallResult main = host.callShared("CFBundleKQZ", "MainBundle");
    EXPECT_TRUE(main.ok() && main.object) << main.error;
    main = {};
    ExpectNothingEscaped(host);
    hostsim::Audit audit = host.audit();
    EXPECT_TRUE(audit.clean()) << audit.text();
  }
}

}  // namespace
