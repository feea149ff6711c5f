// One load, many threads at once: every host accessor that a call after load
// can reach is used for the first time concurrently, while the debug switch is
// read and set; every thread must get the right answer and the host stays sound.
#include <CFStandIn/Platform.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/host.h"

namespace {

constexpr int kThreads = 16;
const std::string kSampleApp = std::string(KQZ_EXAMPLES_DIR) + "/Sample.app";

// What the stand-in itself says about the sample bundle: the answer every
// thread must get through the plug-in.
struct Expected {
  CFStringRef identifier = nullptr;  // +1
  int64_t version = 0;
  Expected() {
    CFStringRef path = CFStringCreateWithCString(nullptr, kSampleApp.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    if (bundle != nullptr) {
      identifier = static_cast<CFStringRef>(CFRetain(CFBundleGetIdentifier(bundle)));
      version = static_cast<int64_t>(CFBundleGetVersionNumber(bundle));
      CFRelease(bundle);
    }
    CFRelease(url);
    CFRelease(path);
  }
  ~Expected() {
    if (identifier != nullptr) CFRelease(identifier);
  }
};

// All threads leave the gate together, so their first uses overlap.
class Gate {
 public:
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++waiting_ == kThreads) {
      open_ = true;
      opened_.notify_all();
    }
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  int waiting_ = 0;
  bool open_ = false;
};

// Keeps the system log quiet; the writer is still called from every thread.
void DropMessage(void *, const char *) {}

struct ConcurrencyCase {
  const char *name;
  double version;
  bool hasDebuggingProperty;      // module hosts only
  const char *buildService;       // the string build service the raise path meets first
  std::exception_ptr buildFault;  // what that service throws into the plug-in
  const char *raisedClass;        // the host exception every thread must see
};

void PrintTo(const ConcurrencyCase &c, std::ostream *os) { *os << c.name; }

// One thread's answers; checked on the main thread.
struct ThreadAnswers {
  bool bundleMade = false;
  bool identifierRight = false;
  bool versionRight = false;
  bool mainBundleMade = false;
  bool extensionMade = false;
  std::optional<std::string> raisedClass;
  bool raisedMessageNil = false;
  int64_t raisedErrorNumber = -1;
  bool switchReadsBack = true;
  std::string errors;
};

class ConcurrencyScenario : public ::testing::TestWithParam<ConcurrencyCase> {
 protected:
  void SetUp() override {
    CFStandInSetSyslogEnabled(false);
    previousSink_ = CFStandInSetLogSink(DropMessage, nullptr);
  }
  void TearDown() override {
    CFStandInSetLogSink(previousSink_, nullptr);
    CFStandInSetSyslogEnabled(true);
  }
  CFStandInLogSink previousSink_ = nullptr;
};

void Note(ThreadAnswers &a, const std::string &what, const hostsim::CallResult &r) {
  a.errors += what + ": " + (r.called ? "" : "not called; ") + r.error + "\n";
}

void RunOneThread(hostsim::Host &host, const ConcurrencyCase &c, const Expected &expected,
                  const hostsim::Object &folder, const hostsim::Object &application, int index, Gate &gate,
                  ThreadAnswers &a) {
  gate.wait();
  if (c.hasDebuggingProperty) {
    // Half the threads switch debugging on, half off, while the others log.
    const bool on = index % 2 == 0;
    hostsim::CallResult set = host.setProperty("CFBundleGlobalsKQZ", "Debugging", hostsim::Arg::boolean(on));
    if (!set.ok()) Note(a, "set Debugging", set);
    hostsim::CallResult get = host.getProperty("ApplicationCFBundleExtensionKQZ", "Debugging");
    if (!get.ok() || (get.integer != 0 && get.integer != 1)) a.switchReadsBack = false;
  }

  // "REALGetPropValueString" and the string services through the byte path.
  hostsim::CallResult bundle = host.callGlobal("CreateBundleKQZ", {folder});
  a.bundleMade = bundle.ok() && bundle.object && host.isA(bundle.object.get(), "CFBundleKQZ");
  if (!a.bundleMade) {
    Note(a, "CreateBundleKQZ", bundle);
    return;
  }
  hostsim::CallResult identifier = host.callMethod(bundle.object, "Identifier");
  const void *ref = identifier.ok() ? host.cfRef(identifier.object.get()) : nullptr;
  a.identifierRight = ref != nullptr && expected.identifier != nullptr && CFEqual(ref, expected.identifier);
  hostsim::CallResult version = host.callMethod(bundle.object, "Version");
  a.versionRight = version.ok() && version.integer == expected.version;

  hostsim::CallResult main = host.callShared("CFBundleKQZ", "MainBundle");
  a.mainBundleMade = main.ok() && main.object && host.isA(main.object.get(), "CFBundleKQZ");
  hostsim::CallResult extension = host.callMethod(application, "MainBundleKQZ");
  a.extensionMade = extension.ok() && extension.object && host.isA(extension.object.get(), "CFBundleKQZ");

  // The raise path: the package code's string build throws inside the plug-in.
  hostsim::CallResult type = host.callMethod(bundle.object, "PackageMacType");
  if (type.exception) {
    a.raisedClass = type.exception->className;
    a.raisedMessageNil = !type.exception->message.has_value();
    a.raisedErrorNumber = type.exception->errorNumber;
  }
  if (type.string) a.errors += "PackageMacType gave a string although its build failed\n";
}

TEST_P(ConcurrencyScenario, FirstUsesOnManyThreadsGiveEveryThreadTheRightAnswer) {
  const ConcurrencyCase &c = GetParam();
  Expected expected;
  ASSERT_NE(expected.identifier, nullptr) << "the sample bundle " << kSampleApp << " must open";

  hostsim::HostConfig config;
  config.withVersion(c.version).answersNull("REALGetStringCFString").throws(c.buildService, c.buildFault);
  hostsim::Host host(config);
  hostsim::LoadResult loaded = host.load(KQZ_PLUGIN_PATH);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  host.clearLogs();

  std::vector<hostsim::Object> folders;
  std::vector<hostsim::Object> applications;
  for (int i = 0; i < kThreads; ++i) {
    folders.push_back(host.newFolderItem(kSampleApp));
    applications.push_back(host.newObject("Application"));
    ASSERT_TRUE(folders.back() && applications.back());
  }

  Gate gate;
  std::vector<ThreadAnswers> answers(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back(RunOneThread, std::ref(host), std::cref(c), std::cref(expected),
                         std::cref(folders[i]), std::cref(applications[i]), i, std::ref(gate),
                         std::ref(answers[i]));
  }
  for (std::thread &t : threads) t.join();

  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE("thread " + std::to_string(i));
    const ThreadAnswers &a = answers[i];
    EXPECT_TRUE(a.bundleMade) << a.errors;
    EXPECT_TRUE(a.identifierRight);
    EXPECT_TRUE(a.versionRight);
    EXPECT_TRUE(a.mainBundleMade);
    EXPECT_TRUE(a.extensionMade);
    EXPECT_EQ(a.raisedClass.value_or("(nothing raised)"), c.raisedClass);
    // The message's own build fails the same way: "Message" is nil, not a retry.
    EXPECT_TRUE(a.raisedMessageNil);
    EXPECT_EQ(a.raisedErrorNumber, 0);
    EXPECT_TRUE(a.switchReadsBack);
    EXPECT_TRUE(a.errors.empty()) << a.errors;
  }

  // Overlapping first uses may each ask, but never more often than there were
  // threads; and once found, a service stays cached.
  // Each accessor's slot: at most one look-up per thread (two accessors share
  // "REALGetStringCFString" on hosts that try the copying one first).
  struct Slot {
    std::string service;
    int accessors;
  };
  const std::vector<Slot> slots = {{"PluginNewInstance", 1},
                                   {"REALGetPropValueString", 1},
                                   {"REALGetStringEncoding", 1},
                                   {"REALGetStringCFString", 2},
                                   {"REALLockString", 1},
                                   {"REALUnlockString", 1},
                                   {"StringGetCString", 1},
                                   {"REALLoadGlobalMethod", 1},
                                   {"RuntimeRaiseException", 1},
                                   {"REALSetPropValueString", 1},
                                   {"REALSetPropValueInteger", 1},
                                   {"REALUnlockObject", 1},
                                   {c.buildService, 1}};
  std::vector<int64_t> before;
  for (const Slot &slot : slots) {
    const int64_t asked = host.lookupCount(slot.service);
    EXPECT_GE(asked, 1) << slot.service;
    EXPECT_LE(asked, kThreads * slot.accessors) << slot.service;
    before.push_back(asked);
  }
  {
    hostsim::CallResult again = host.callGlobal("CreateBundleKQZ", {folders[0]});
    ASSERT_TRUE(again.ok()) << again.error;
    hostsim::CallResult type = host.callMethod(again.object, "PackageMacType");
    ASSERT_TRUE(type.exception.has_value());
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(host.lookupCount(slots[i].service), before[i]) << slots[i].service << " was looked up again";
  }

  // All three modules share the one switch.
  if (c.hasDebuggingProperty) {
    for (const bool on : {true, false}) {
      ASSERT_TRUE(host.setProperty("CFBundleGlobalsKQZ", "Debugging", hostsim::Arg::boolean(on)).ok());
      hostsim::CallResult read = host.getProperty("ConsoleApplicationCFBundleExtensionKQZ", "Debugging");
      ASSERT_TRUE(read.ok()) << read.error;
      EXPECT_EQ(read.integer, on ? 1 : 0);
    }
  }

  folders.clear();
  applications.clear();
  hostsim::Audit audit = host.audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ConcurrencyScenario,
    ::testing::Values(
        // Module host: the switch is a property; an unnamed exception writes a
        // debug message while other threads flip the switch.
        ConcurrencyCase{"ModuleHostUnnamedException", 2015.0, true, "REALBuildStringWithEncoding",
                        std::make_exception_ptr(7), "RuntimeException"},
        ConcurrencyCase{"ModuleHostRangeError", 2013.0, true, "REALBuildStringWithEncoding",
                        std::make_exception_ptr(std::out_of_range("index")), "OutOfBoundsException"},
        // Old host: plain build service, no property.
        ConcurrencyCase{"OldHostOverflow", 2011.0, false, "REALBuildString",
                        std::make_exception_ptr(std::overflow_error("big")), "OutOfBoundsException"},
        // A version that is not a number takes the old hosts' paths.
        ConcurrencyCase{"NaNHostBadAlloc", std::nan(""), false, "REALBuildString",
                        std::make_exception_ptr(std::bad_alloc()), "OutOfMemoryException"}),
    [](const ::testing::TestParamInfo<ConcurrencyCase> &info) { return std::string(info.param.name); });

}  // namespace
