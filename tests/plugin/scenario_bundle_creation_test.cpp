// Bringing bundles into host code through the simulated host: from a
// FolderItem on old and new hosts, from a URL, by identifier, all bundles,
// the bundles of a directory, the main bundle three ways, the type identifier.
#include <CFStandIn/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "framework_rules.h"
#include "support/bundle_host.h"
#include "support/bundle_tree.h"

namespace {

using hostsim::Arg;
using hostsim::HostConfig;
using hostsim::Object;

// The caller gets the URL at +1 and has to release it. The text can go as soon as the URL exists,
// since a CoreFoundation create function keeps what it needs of its arguments. The last argument
// marks the path as a directory without a look at the disk, so the URL ends in a slash.
CFURLRef DirectoryURL(const std::filesystem::path &path) {
  CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
  CFRelease(text);
  return url;
}

struct FolderItemCase {
  const char *label;
  double version;
  const char *property;
  const char *urlFunction;
};

void PrintTo(const FolderItemCase &c, std::ostream *os) { *os << c.label; }

class CreateFromFolderItemTest : public ::testing::TestWithParam<FolderItemCase> {};

TEST_P(CreateFromFolderItemTest, ReadsThePathTheHostVersionOffers) {
  const FolderItemCase &c = GetParam();
  BundleTree tree;
  BundleHost host(HostConfig{}.withVersion(c.version));
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object folder = host->newFolderItem(tree.path().string());
  // The folder is made first and only then are the logs and counters cleared, so the property
  // reads and URL creations counted below belong to the call alone.
  host->clearLogs();
  CFStandInResetCallCounts();

  hostsim::CallResult result = host->callGlobal("CreateBundleKQZ", {folder});
  ASSERT_TRUE(result.ok()) << result.error;
  auto reads = host->callsOf("REALGetPropValueString");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].text, c.property);
  EXPECT_EQ(CFStandInCallCount(c.urlFunction), 1);
  ASSERT_TRUE(result.object);
  EXPECT_EQ(host->className(result.object.get()), "CFBundleKQZ");
  auto bundle = host.refOf<CFBundleRef>(result.object);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(TextOf(CFBundleGetIdentifier(bundle)), tree.identifier());
  // The wrapper's retain is the only one left: the function's own is gone.
  EXPECT_EQ(CFGetRetainCount(bundle), 1);
  // The wrapper and the FolderItem go before the audit, so that it reports what the call left
  // behind and not what the test still holds. From here on the test has no claim on bundle.
  result = {};
  folder.reset();
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

// 2012.5 and 2013.0 stand on the two sides of the change from URLPath to NativePath, 2013.0 itself
// being on the new side. NaN must fall on the old side: every ordered comparison with it is false,
// so a check such as version >= 2013.0 gives the old path, while one turned round to !(version <
// 2013.0) would give the new one.
INSTANTIATE_TEST_SUITE_P(
    HostVersions, CreateFromFolderItemTest,
    ::testing::Values(FolderItemCase{"Host2012", 2012.5, "URLPath", "CFURLCreateWithString"},
                      FolderItemCase{"Host2013", 2013.0, "NativePath", "CFURLCreateWithFileSystemPath"},
                      FolderItemCase{"Host2021", 2021.0, "NativePath", "CFURLCreateWithFileSystemPath"},
                      FolderItemCase{"HostNaN", std::nan(""), "URLPath", "CFURLCreateWithString"}));

// Failures on the way from a FolderItem to a bundle: nil, the host string
// unlocked, whatever was made released, no bundle made.
struct FolderItemFailure {
  const char *label;
  HostConfig config;
  const char *property;  // overwritten with `bytes` (null: left as the host made it)
  std::string bytes;
  // CFBundleCreate calls expected during the one conversion: 0 when the chain breaks before there
  // is a URL, 1 when a usable URL arrives and CoreFoundation itself finds no bundle behind it.
  long bundleCreates;
};

void PrintTo(const FolderItemFailure &c, std::ostream *os) { *os << c.label; }

class FolderItemFailureTest : public ::testing::TestWithParam<FolderItemFailure> {};

TEST_P(FolderItemFailureTest, GivesNilAndUnlocksThePath) {
  const FolderItemFailure &c = GetParam();
  BundleTree tree;
  BundleHost host(c.config);
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object folder = host->newFolderItem(tree.path().string());
  // The property is overwritten on the finished FolderItem, so its name has to be the one the
  // configured version reads: NotAUrl sets 2012.5 together with URLPath, the other rows that
  // overwrite use NativePath on the default version. With the wrong name the call would read the
  // untouched good path.
  if (c.property != nullptr) {
    ASSERT_TRUE(host->setStringProperty(folder.get(), c.property, c.bytes));
  }
  CFStandInResetCallCounts();
  // The baseline is taken with the FolderItem already in place. The call returns nil, so no
  // wrapper can hold anything, and a string or URL made on the way and not released would raise
  // the count.
  const long liveBefore = CFStandInLiveObjectCount();

  hostsim::CallResult result = host->callGlobal("CreateBundleKQZ", {folder});
  // A throwing host service must not turn into a failed call: the throwing rows, too, expect a
  // normal return with nil.
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_FALSE(result.object);
  EXPECT_EQ(CFStandInCallCount("CFBundleCreate"), c.bundleCreates);
  EXPECT_EQ(CFStandInLiveObjectCount(), liveBefore);
  folder.reset();
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FolderItemFailureTest,
    ::testing::Values(
        FolderItemFailure{"PropertyReadFails", HostConfig{}.answersNull("REALGetPropValueString"), nullptr,
                          "", 0},
        FolderItemFailure{"NoPropertyService", HostConfig{}.lacks("REALGetPropValueString"), nullptr, "", 0},
        // Ill-formed UTF-8 that the host does not convert: no CFString.
        FolderItemFailure{"PathDoesNotConvert", HostConfig{}.answersNull("REALGetStringCFString"),
                          "NativePath", "\xFF\xFE/bad", 0},
        FolderItemFailure{"NotAUrl", HostConfig{}.withVersion(2012.5), "URLPath", "not a url", 0},
        // Thrown inside the conversion: nothing reaches the host, the path is still unlocked.
        FolderItemFailure{
            "ConversionThrows",
            HostConfig{}.throwsValue("REALGetStringCFString", std::runtime_error("host failure")), nullptr,
            "", 0},
        FolderItemFailure{
            "PropertyReadThrows",
            HostConfig{}.throwsValue("REALGetPropValueString", std::runtime_error("host failure")), nullptr,
            "", 0},
        FolderItemFailure{"NotABundleDirectory", HostConfig{}, "NativePath", "/nonexistent/kqz/Nothing.app",
                          1}));

TEST(CreateFromFolderItem, NilFolderItemGivesNilWithoutAskingTheHost) {
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  hostsim::CallResult result = host->callGlobal("CreateBundleKQZ", {Arg::nil("FolderItem")});
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_FALSE(result.object);
  EXPECT_EQ(host->callCount("REALGetPropValueString"), 0);
}

// The creators that take wrapper arguments: a nil or empty required argument
// gives nil without calling CoreFoundation.
struct RequiredArgumentCase {
  const char *function;
  const char *argumentClass;
  size_t argCount;
  const char *cfFunction;
};

void PrintTo(const RequiredArgumentCase &c, std::ostream *os) { *os << c.function; }

class RequiredArgumentTest : public ::testing::TestWithParam<RequiredArgumentCase> {};

TEST_P(RequiredArgumentTest, NilOrEmptyGivesNilWithoutCoreFoundation) {
  const RequiredArgumentCase &c = GetParam();
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object empty = host.wrap(c.argumentClass, nullptr);
  // Each pass tries one way of having no argument: nil instead of an object, then a real wrapper
  // object whose reference is null. A check for nil alone would let the second one through to
  // CoreFoundation.
  for (const Arg &first : {Arg::nil(c.argumentClass), Arg(empty)}) {
    std::vector<Arg> args{first};
    // The second parameter, the type in CreateBundlesFromDirectoryKQZ, may be nil without stopping
    // the search, so the nil result is owed to the first argument.
    if (c.argCount == 2) args.push_back(Arg::nil("CFStringKQZ"));
    CFStandInResetCallCounts();
    hostsim::CallResult result = host->callGlobal(c.function, args);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(result.object);
    EXPECT_EQ(CFStandInCallCount(c.cfFunction), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Creators, RequiredArgumentTest,
                         ::testing::Values(RequiredArgumentCase{"CreateBundleKQZ", "CFURLKQZ", 1,
                                                                "CFBundleCreate"},
                                           RequiredArgumentCase{"GetBundleWithIdentifierKQZ", "CFStringKQZ",
                                                                1, "CFBundleGetBundleWithIdentifier"},
                                           RequiredArgumentCase{"CreateBundlesFromDirectoryKQZ", "CFURLKQZ",
                                                                2, "CFBundleCreateBundlesFromDirectory"}));

// Set-up for tests that need one tree and one host. A failed ASSERT in SetUp makes GoogleTest skip
// the test body. The audit runs in TearDown, after the locals of the body are destroyed, so these
// tests need not drop their wrappers by hand; a test that audits inside its own body has to clear
// them first. tree_ is declared before host_ and so outlives it.
class BundleCreation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host_.loaded().ok) << host_.loaded().error; }
  void TearDown() override {
    hostsim::Audit audit = host_->audit();
    EXPECT_TRUE(audit.clean()) << audit.text();
  }
  BundleTree tree_;
  BundleHost host_;
};

TEST_F(BundleCreation, FromUrlReleasesItsOwnBundle) {
  CFURLRef url = DirectoryURL(tree_.path());
  Object urlObject = host_.wrap("CFURLKQZ", url);
  CFRelease(url);
  hostsim::CallResult result = host_->callGlobal("CreateBundleKQZ", {urlObject});
  ASSERT_TRUE(result.object);
  EXPECT_EQ(host_->className(result.object.get()), "CFBundleKQZ");
  auto bundle = host_.refOf<CFBundleRef>(result.object);
  EXPECT_EQ(TextOf(CFBundleGetIdentifier(bundle)), tree_.identifier());
  // The wrapper's retain, and the framework tables' own where they keep every
  // bundle.
  EXPECT_EQ(CFGetRetainCount(bundle), framework_rules::kBundlesOutliveTheirLastRelease ? 2 : 1);
}

TEST_F(BundleCreation, ByIdentifierFindsTheLiveBundleAndRetainsItOnce) {
  Object made = host_.makeBundle(tree_);
  ASSERT_TRUE(made);
  auto bundle = host_.refOf<CFBundleRef>(made);
  // The framework's lookup holds its answer itself until the next lookup on
  // this thread: ask once first, so the count below shows the wrapper alone.
  CFStringRef idText = CFStringCreateWithCString(nullptr, tree_.identifier().c_str(), kCFStringEncodingUTF8);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(idText), bundle);
  CFRelease(idText);
  const CFIndex before = CFGetRetainCount(bundle);
  Object id = host_.wrapString(tree_.identifier().c_str());
  hostsim::CallResult found = host_->callGlobal("GetBundleWithIdentifierKQZ", {id});
  ASSERT_TRUE(found.object);
  // Two host objects, one bundle: the lookup must wrap what it finds in a new object instead of
  // handing back made. The new wrapper holds a retain of its own, which is why the count stands at
  // before + 1 while found is alive.
  EXPECT_NE(found.object.get(), made.get());
  EXPECT_EQ(host_.refOf<CFBundleRef>(found.object), bundle);
  EXPECT_EQ(CFGetRetainCount(bundle), before + 1);

  Object unknown = host_.wrapString("com.kqz.test.nobody");
  EXPECT_FALSE(host_->callGlobal("GetBundleWithIdentifierKQZ", {unknown}).object);
}

// The array is CoreFoundation's (+0): the wrapper's retain comes on top of
// what CoreFoundation holds of an answer.
TEST_F(BundleCreation, AllBundlesIncludeTheLiveOneTakenAtPlusZero) {
  Object made = host_.makeBundle(tree_);
  ASSERT_TRUE(made);
  // Measured through a direct call, since how many references CoreFoundation keeps is its own
  // affair. If the plug-in released this borrowed array, the count below would come out one too
  // low.
  const CFIndex heldByCoreFoundation = CFGetRetainCount(CFBundleGetAllBundles());
  hostsim::CallResult all = host_->callGlobal("GetAllBundlesKQZ");
  ASSERT_TRUE(all.object);
  EXPECT_EQ(host_->className(all.object.get()), "CFArrayKQZ");
  auto array = host_.refOf<CFArrayRef>(all.object);
  EXPECT_EQ(CFGetRetainCount(array), heldByCoreFoundation + 1);
  EXPECT_TRUE(CFArrayContainsValue(array, CFRangeMake(0, CFArrayGetCount(array)), host_->cfRef(made.get())));
}

struct DirectoryCase {
  const char *type;  // null: nil, any type
  CFIndex count;
};

void PrintTo(const DirectoryCase &c, std::ostream *os) { *os << (c.type ? c.type : "any type"); }

class BundlesFromDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(BundlesFromDirectoryTest, GivesAnArrayOfTheMatchingBundles) {
  BundleTree tree;
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  CFURLRef url = DirectoryURL(tree.parent());
  Object urlObject = host.wrap("CFURLKQZ", url);
  CFRelease(url);
  Object type = GetParam().type ? host.wrapString(GetParam().type) : Object();
  hostsim::CallResult result = host->callGlobal("CreateBundlesFromDirectoryKQZ", {urlObject, type});
  ASSERT_TRUE(result.object);
  EXPECT_EQ(host->className(result.object.get()), "CFArrayKQZ");
  auto array = host.refOf<CFArrayRef>(result.object);
  EXPECT_EQ(CFArrayGetCount(array), GetParam().count);
  EXPECT_EQ(CFGetRetainCount(array), 1);
  result = {};
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

// The one bundle in the folder is found without a type and with app, so both give 1. For framework
// the count is 0, yet the test still asserts a result object: no match means an empty array, not
// nil.
INSTANTIATE_TEST_SUITE_P(Types, BundlesFromDirectoryTest,
                         ::testing::Values(DirectoryCase{nullptr, 1}, DirectoryCase{"app", 1},
                                           DirectoryCase{"framework", 0}));

TEST_F(BundleCreation, MainBundleThreeWaysGivesThreeObjectsOfOneBundle) {
  CFBundleRef mainBundle = CFBundleGetMainBundle();
  ASSERT_NE(mainBundle, nullptr);
  const CFIndex before = CFGetRetainCount(mainBundle);
  Object app = host_->newObject("Application");
  Object console = host_->newObject("ConsoleApplication");
  hostsim::CallResult shared = host_->callShared("CFBundleKQZ", "MainBundle");
  hostsim::CallResult viaApp = host_->callMethod(app, "MainBundleKQZ");
  hostsim::CallResult viaConsole = host_->callMethod(console, "MainBundleKQZ");
  hostsim::CallResult again = host_->callShared("CFBundleKQZ", "MainBundle");
  const Object *objects[] = {&shared.object, &viaApp.object, &viaConsole.object, &again.object};
  for (const Object *o : objects) {
    ASSERT_TRUE(*o);
    EXPECT_EQ(host_->className(o->get()), "CFBundleKQZ");
    EXPECT_EQ(host_->cfRef(o->get()), mainBundle);
  }
  EXPECT_NE(shared.object.get(), viaApp.object.get());
  EXPECT_NE(viaApp.object.get(), viaConsole.object.get());
  EXPECT_NE(shared.object.get(), again.object.get());
  // Four calls, four wrappers still in scope, one retain each: a count of 3 before would be 7
  // here.
  EXPECT_EQ(CFGetRetainCount(mainBundle), before + 4);
}

TEST_F(BundleCreation, TypeIdentifierIsTheBundleType) {
  hostsim::CallResult result = host_->callGlobal("kCFBundleKQZTypeID");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.integer, static_cast<int64_t>(CFBundleGetTypeID()));
}

// A newly made object has the tag of a CF object and a null reference. The constructor must not
// write to that data, because the null reference is the empty state in which the members of a
// CFBundleKQZ answer nil or 0.
TEST_F(BundleCreation, ConstructorLeavesTheInstanceDataAlone) {
  Object fresh = host_->newObject("CFBundleKQZ");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(host_->cfRef(fresh.get()), nullptr);
  EXPECT_EQ(host_->cfTag(fresh.get()), hostsim::kCFObjectTag);
}

}  // namespace
