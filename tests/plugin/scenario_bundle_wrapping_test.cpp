// How a result reaches host code when the host misbehaves: no
// "PluginNewInstance", a wrapper class missing, an instance without the tag.
#include <CFStandIn/Testing.h>
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "framework_rules.h"
#include "support/bundle_host.h"
#include "support/bundle_tree.h"

namespace {

using hostsim::HostConfig;
using hostsim::Object;
using hostsim::ServiceBehaviour;
using hostsim::ServiceMode;

constexpr uint64_t kTagWithHighHalf = 0x0000000152424346;

// The plug-in released the bundle it created: gone where a bundle dies with
// its last release; where the framework's tables keep every bundle, held by
// them alone.
void ExpectCreatedBundleReleased(const BundleTree &tree) {
  CFStringRef identifier =
      CFStringCreateWithCString(nullptr, tree.identifier().c_str(), kCFStringEncodingUTF8);
  CFBundleRef found = CFBundleGetBundleWithIdentifier(identifier);
  CFRelease(identifier);
  if (framework_rules::kBundlesOutliveTheirLastRelease) {
    ASSERT_NE(found, nullptr) << "the framework's tables lost the bundle";
    EXPECT_EQ(CFGetRetainCount(found), 1) << "the created bundle kept a retain";
  } else {
    EXPECT_EQ(found, nullptr) << "the created bundle is still alive";
  }
}

// What shows that a method's +1 result was released, or that nothing was left
// alive. The stand-in counts its live objects. An installed framework has no
// such count, but CFBundleCopyBundleURL hands out the bundle's own URL, retained,
// so the host's audit watches that URL's retain count instead.
class ReleaseWitness {
 public:
  ReleaseWitness(hostsim::Host &host, CFBundleRef bundle) : host_(host) {
    if (framework_rules::kInstalled) {
      url_ = CFBundleCopyBundleURL(bundle);
      host_.watch(url_, "the bundle's own URL");
    } else {
      liveBefore_ = CFStandInLiveObjectCount();
    }
  }
  ~ReleaseWitness() {
    if (url_ == nullptr) return;
    host_.unwatch(url_);
    CFRelease(url_);
  }
  ReleaseWitness(const ReleaseWitness &) = delete;
  ReleaseWitness &operator=(const ReleaseWitness &) = delete;

  // Nothing new is alive (stand-in); on an installed framework the audit tells.
  void ExpectNothingLeft() const {
    if (framework_rules::kInstalled) {
      hostsim::Audit audit = host_.audit();
      EXPECT_TRUE(audit.retainChanges.empty()) << audit.text();
    } else {
      EXPECT_EQ(CFStandInLiveObjectCount(), liveBefore_);
    }
  }

 private:
  hostsim::Host &host_;
  CFURLRef url_ = nullptr;
  long liveBefore_ = 0;
};

struct WrapCase {
  const char *label;
  HostConfig config;
  ServiceBehaviour newInstanceAfterLoad;  // how "PluginNewInstance" behaves once the bundle exists
  const char *method;                     // "URL" (a +1 result) or "Identifier" (+0)
  const char *expectedClass;              // null: nil
  int64_t newInstanceCalls;
};

void PrintTo(const WrapCase &c, std::ostream *os) { *os << c.label; }

const ServiceBehaviour kWorks{ServiceMode::Present, nullptr, 0};
const ServiceBehaviour kAnswersNil{ServiceMode::AnswersNull, nullptr, 0};
const ServiceBehaviour kThrows{ServiceMode::Throws,
                               std::make_exception_ptr(std::runtime_error("host failure")), 0};

const WrapCase kWrapCases[] = {
    {"UrlAsAsked", HostConfig{}, kWorks, "URL", "CFURLKQZ", 1},
    {"UrlClassMissingFallsBackToBase", HostConfig{}.withoutSibling("CFURLKQZ"), kWorks, "URL", "CFObjectKQZ",
     2},
    {"StringClassMissingFallsBackToBase", HostConfig{}.withoutSibling("CFStringKQZ"), kWorks, "Identifier",
     "CFObjectKQZ", 2},
    {"UrlWithoutAnyInstance", HostConfig{}, kAnswersNil, "URL", nullptr, 2},
    // Nothing the host throws gets back to the host; a +1 result is still released.
    {"UrlNewInstanceThrows", HostConfig{}, kThrows, "URL", nullptr, 1},
    {"IdentifierNewInstanceThrows", HostConfig{}, kThrows, "Identifier", nullptr, 1},
    {"IdentifierWithoutAnyInstance", HostConfig{}, kAnswersNil, "Identifier", nullptr, 2},
    // A fresh instance without the tag: nil, and the base class is not tried.
    {"UrlInstanceWithoutTag", HostConfig{}.stampTag("CFURLKQZ", false), kWorks, "URL", nullptr, 1},
    {"IdentifierTagWithHighHalf", HostConfig{}.stampTag("CFStringKQZ", true, kTagWithHighHalf), kWorks,
     "Identifier", nullptr, 1},
    {"FallbackInstanceWithoutTag", HostConfig{}.withoutSibling("CFURLKQZ").stampTag("CFObjectKQZ", false),
     kWorks, "URL", nullptr, 2},
};

class WrapFailureTest : public ::testing::TestWithParam<WrapCase> {
 protected:
  BundleTree tree_;
};

TEST_P(WrapFailureTest, HandsOverTheResultOrNothingAndLeavesNoRetainOrLockBehind) {
  const WrapCase &c = GetParam();
  BundleHost host(c.config);
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree_);
  ASSERT_TRUE(bundle);
  auto bundleRef = host.refOf<CFBundleRef>(bundle);
  // Kept alive by the test, so the audit can follow its retains.
  CFStringRef identifier = static_cast<CFStringRef>(CFRetain(CFBundleGetIdentifier(bundleRef)));
  host->watch(identifier, "identifier");
  host->setService("PluginNewInstance", c.newInstanceAfterLoad);
  const ReleaseWitness witness(*host, bundleRef);
  host->clearLogs();

  hostsim::CallResult result = host->callMethod(bundle, c.method);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(host->callCount("PluginNewInstance"), c.newInstanceCalls);
  if (c.expectedClass == nullptr) {
    EXPECT_FALSE(result.object);
  } else {
    ASSERT_TRUE(result.object);
    EXPECT_EQ(host->className(result.object.get()), c.expectedClass);
    EXPECT_EQ(host->cfTag(result.object.get()), hostsim::kCFObjectTag);
    CFTypeRef got = host->cfRef(result.object.get());
    if (std::string(c.method) == "Identifier") {
      EXPECT_EQ(got, identifier);
    } else {
      EXPECT_EQ(URLTextOf(static_cast<CFURLRef>(got)).rfind("file://", 0), 0u);
    }
  }
  result = {};
  // A +1 result is released on every path: nothing new stays alive.
  witness.ExpectNothingLeft();
  // Audited while the bundle, which holds the identifier too, is alive.
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
  host->unwatch(identifier);
  CFRelease(identifier);
}

INSTANTIATE_TEST_SUITE_P(Hosts, WrapFailureTest, ::testing::ValuesIn(kWrapCases));

// A host without "PluginNewInstance": every call asks for it again and gives
// nil; a created bundle is released, a found one keeps its retains.
TEST(WrapWithoutNewInstance, GivesNilAndAsksAgainEachTime) {
  BundleTree tree;
  BundleHost host(HostConfig{}.lacks("PluginNewInstance"));
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object folder = host->newFolderItem(tree.path().string());
  CFBundleRef mainBundle = CFBundleGetMainBundle();
  const CFIndex mainRetains = CFGetRetainCount(mainBundle);
  host->clearLogs();

  EXPECT_FALSE(host->callGlobal("CreateBundleKQZ", {folder}).object);
  EXPECT_FALSE(host->callShared("CFBundleKQZ", "MainBundle").object);
  EXPECT_EQ(host->lookupCount("PluginNewInstance"), 4);
  EXPECT_EQ(CFGetRetainCount(mainBundle), mainRetains);
  ExpectCreatedBundleReleased(tree);
  folder.reset();
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

// Neither the wanted class nor CFObjectKQZ: nil, and a +1 result is released.
TEST(WrapWithoutAnyClass, GivesNilAndReleasesTheResult) {
  BundleTree tree;
  // Without "PluginRegisterClass" the host knows no CFBundleKQZ either.
  BundleHost host(HostConfig{}.withoutSibling("CFObjectKQZ").lacks("PluginRegisterClass"));
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object folder = host->newFolderItem(tree.path().string());
  hostsim::CallResult result = host->callGlobal("CreateBundleKQZ", {folder});
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_FALSE(result.object);
  EXPECT_EQ(host->callCount("PluginNewInstance"), 2);
  ExpectCreatedBundleReleased(tree);
  EXPECT_TRUE(host->audit().objectsLockedByPlugin.empty()) << host->audit().text();
}

// The plug-in's own class not registered: bundles reach host code as CFObjectKQZ.
TEST(WrapWithoutBundleClass, GivesTheBaseClassHoldingTheBundle) {
  BundleTree tree;
  BundleHost host(HostConfig{}.lacks("PluginRegisterClass"));
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(host->className(bundle.get()), "CFObjectKQZ");
  auto bundleRef = host.refOf<CFBundleRef>(bundle);
  ASSERT_NE(bundleRef, nullptr);
  EXPECT_EQ(TextOf(CFBundleGetIdentifier(bundleRef)), tree.identifier());
  bundle.reset();
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

// A host whose unlock services throw: the holders that give a lock back keep
// the throw on the plug-in's side, and the call still answers.
struct ThrowingUnlockCase {
  const char *label;
  HostConfig config;
  bool onBundle;  // call `method` on a bundle made first, else CreateBundleKQZ(file)
  const char *method;
  const char *expectedClass;  // null: nil
};

void PrintTo(const ThrowingUnlockCase &c, std::ostream *os) { *os << c.label; }

const ThrowingUnlockCase kThrowingUnlockCases[] = {
    {"PathStringUnlockThrows",
     HostConfig{}.throwsValue("REALUnlockString", std::runtime_error("host failure")), false, nullptr,
     "CFBundleKQZ"},
    {"UntaggedInstanceUnlockThrows",
     HostConfig{}
         .stampTag("CFURLKQZ", false)
         .throwsValue("REALUnlockObject", std::runtime_error("host failure")),
     true, "URL", nullptr},
};

class ThrowingUnlockTest : public ::testing::TestWithParam<ThrowingUnlockCase> {
 protected:
  BundleTree tree_;
};

TEST_P(ThrowingUnlockTest, NothingReachesTheHostAndTheCallAnswers) {
  const ThrowingUnlockCase &c = GetParam();
  BundleHost host(c.config);
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle;
  if (c.onBundle) {
    bundle = host.makeBundle(tree_);
    ASSERT_TRUE(bundle);
  }
  Object folder = host->newFolderItem(tree_.path().string());
  // A method's +1 result is what may be left behind.
  std::optional<ReleaseWitness> witness;
  if (c.onBundle) witness.emplace(*host, host.refOf<CFBundleRef>(bundle));

  hostsim::CallResult result =
      c.onBundle ? host->callMethod(bundle, c.method) : host->callGlobal("CreateBundleKQZ", {folder});
  ASSERT_TRUE(result.ok()) << result.error;
  if (c.expectedClass == nullptr) {
    EXPECT_FALSE(result.object);
    // The +1 result is released although the unlock threw.
    ASSERT_TRUE(witness) << "a nil answer is checked on a bundle's method";
    witness->ExpectNothingLeft();
  } else {
    ASSERT_TRUE(result.object);
    EXPECT_EQ(host->className(result.object.get()), c.expectedClass);
    EXPECT_NE(host->cfRef(result.object.get()), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ThrowingUnlockTest, ::testing::ValuesIn(kThrowingUnlockCases));

}  // namespace
