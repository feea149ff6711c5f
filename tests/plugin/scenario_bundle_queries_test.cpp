// The queries of a CFBundleKQZ on a real bundle tree, through the simulated
// host: result class, value, retains and locks after each call, a clean audit.
#include <CFStandIn/Testing.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/bundle_host.h"
#include "support/bundle_tree.h"
#include "support/bundle_values.h"

namespace {

using hostsim::Arg;
using hostsim::Object;

// The arguments of a query as text; null stands for nil.
using TextArgs = std::vector<const char *>;

// One query and the means to check it. direct makes the same call on CoreFoundation, and owned
// says who releases what it returns: true for Copy functions, whose +1 the test gives back, false
// for Get functions, whose result belongs to the bundle. A row with the wrong owned would make the
// test leak or over-release.
struct WrappedQuery {
  const char *method;
  TextArgs args;
  const char *expectedClass;
  bool owned;  // a Copy result: the wrapper's retain is its only one
  // The same CoreFoundation call made by the test, with the arguments' strings.
  CFTypeRef (*direct)(CFBundleRef, const std::vector<CFStringRef> &);
};

// The label is the method and its argument count, so LocalizedString with Hello and
// LocalizedString with nil both print as LocalizedString/1. The index GoogleTest adds to the test
// name tells such rows apart.
void PrintTo(const WrappedQuery &q, std::ostream *os) { *os << q.method << "/" << q.args.size(); }

using Strings = std::vector<CFStringRef>;

// The lambdas capture nothing, which lets them convert to the plain function pointer in direct.
// The strings they get stand at the same index as the row's arguments, null where the argument is
// null. Two suites draw on this table, so a new row gets both the value check and the count of
// retains and releases.
const std::vector<WrappedQuery> kWrappedQueries = {
    {"URL",
     {},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleCopyBundleURL(b); }},
    {"Identifier",
     {},
     "CFStringKQZ",
     false,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleGetIdentifier(b); }},
    {"DevelopmentRegion",
     {},
     "CFStringKQZ",
     false,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleGetDevelopmentRegion(b); }},
    {"ResourceDirectory",
     {},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleCopyResourcesDirectoryURL(b); }},
    {"PrivateFrameworksDirectory",
     {},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleCopyPrivateFrameworksURL(b); }},
    {"SharedFrameworksDirectory",
     {},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleCopySharedFrameworksURL(b); }},
    {"SupportFilesDirectory",
     {},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleCopySupportFilesDirectoryURL(b); }},
    {"BuiltInPlugInsDirectory",
     {},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleCopyBuiltInPlugInsURL(b); }},
    {"ExecutableFile",
     {},
     "CFURLKQZ",
     true,
     // The first answer of a bundle is relative to its folder, every later
     // one absolute: the settled form is what the wrapper's call then gets.
     [](CFBundleRef b, const Strings &) -> CFTypeRef {
       if (CFURLRef first = CFBundleCopyExecutableURL(b)) CFRelease(first);
       return CFBundleCopyExecutableURL(b);
     }},
    {"SharedSupportURL",
     {},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleCopySharedSupportURL(b); }},
    {"LocalizedString",
     {"Hello"},
     "CFStringKQZ",
     true,
     [](CFBundleRef b, const Strings &a) -> CFTypeRef {
       return CFBundleCopyLocalizedString(b, a[0], nullptr, nullptr);
     }},
    // Not in the table: the value comes back, so key and value must not swap.
    {"LocalizedString",
     {"Missing", "Fallback"},
     "CFStringKQZ",
     true,
     [](CFBundleRef b, const Strings &a) -> CFTypeRef {
       return CFBundleCopyLocalizedString(b, a[0], a[1], nullptr);
     }},
    {"LocalizedString",
     {"Open", "Fallback", "Menu"},
     "CFStringKQZ",
     true,
     [](CFBundleRef b, const Strings &a) -> CFTypeRef {
       return CFBundleCopyLocalizedString(b, a[0], a[1], a[2]);
     }},
    // A nil key still reaches CoreFoundation.
    {"LocalizedString",
     {nullptr},
     "CFStringKQZ",
     true,
     [](CFBundleRef b, const Strings &) -> CFTypeRef {
       return CFBundleCopyLocalizedString(b, nullptr, nullptr, nullptr);
     }},
    {"GetInfoDictionary",
     {},
     "CFDictionaryKQZ",
     false,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleGetInfoDictionary(b); }},
    {"GetLocalInfoDictionary",
     {},
     "CFDictionaryKQZ",
     false,
     [](CFBundleRef b, const Strings &) -> CFTypeRef { return CFBundleGetLocalInfoDictionary(b); }},
    {"ResourceURLForLocalization",
     {"Welcome", "txt", nullptr, "en"},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &a) -> CFTypeRef {
       // The order is name, type, subdirectory, localization. The null third argument means no
       // subdirectory, which leaves en in the place of the localization.
       return CFBundleCopyResourceURLForLocalization(b, a[0], a[1], a[2], a[3]);
     }},
    {"ResourceURLsOfTypeForLocalization",
     {"txt", nullptr, "en"},
     "CFArrayKQZ",
     true,
     [](CFBundleRef b, const Strings &a) -> CFTypeRef {
       return CFBundleCopyResourceURLsOfTypeForLocalization(b, a[0], a[1], a[2]);
     }},
    {"ResourceURL",
     {"Guide", "txt", "Docs"},
     "CFURLKQZ",
     true,
     [](CFBundleRef b, const Strings &a) -> CFTypeRef {
       return CFBundleCopyResourceURL(b, a[0], a[1], a[2]);
     }},
    {"ResourceURLsOfType",
     {"txt", nullptr},
     "CFArrayKQZ",
     true,
     [](CFBundleRef b, const Strings &a) -> CFTypeRef {
       return CFBundleCopyResourceURLsOfType(b, a[0], a[1]);
     }},
    // Two nil arguments: every file of the resources directory.
    {"ResourceURLsOfType",
     {nullptr, nullptr},
     "CFArrayKQZ",
     true,
     [](CFBundleRef b, const Strings &a) -> CFTypeRef {
       return CFBundleCopyResourceURLsOfType(b, a[0], a[1]);
     }},
};

class WrappedQueryTest : public ::testing::TestWithParam<WrappedQuery> {
 protected:
  BundleTree tree_;
  BundleHost host_;
};

TEST_P(WrappedQueryTest, WrapsTheCoreFoundationAnswerAndAddsOnlyTheWrappersRetain) {
  const WrappedQuery &q = GetParam();
  ASSERT_TRUE(host_.loaded().ok) << host_.loaded().error;
  Object bundle = host_.makeBundle(tree_);
  ASSERT_TRUE(bundle);
  auto bundleRef = host_.refOf<CFBundleRef>(bundle);

  // Three parallel lists. strings borrows the references that the wrappers in argObjects hold, so
  // argObjects has to live until the direct call and the method call are both done. A null text
  // becomes an empty Object for the host and a null CFStringRef for the direct call.
  std::vector<Object> argObjects;
  std::vector<Arg> args;
  Strings strings;
  for (const char *text : q.args) {
    argObjects.push_back(text ? host_.wrapString(text) : Object());
    args.emplace_back(argObjects.back());
    strings.push_back(text ? host_.refOf<CFStringRef>(argObjects.back()) : nullptr);
  }
  CFTypeRef expected = q.direct(bundleRef, strings);
  ASSERT_NE(expected, nullptr) << "the tree lacks what the query asks for";
  // Taken after the direct call and before the method, so it already includes the test's own +1 of
  // a Copy result. Keeping expected alive also lets the pointer comparison below tell a cached
  // answer from a fresh one: a freed address could be used again.
  const CFIndex expectedRetains = CFGetRetainCount(expected);

  hostsim::CallResult result = host_->callMethod(bundle, q.method, args);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_TRUE(result.object);
  EXPECT_EQ(host_->className(result.object.get()), q.expectedClass);
  // The one lock left is the test's own, held by result. A lock kept by the plug-in would hold the
  // object alive after the test lets go of it.
  EXPECT_EQ(host_->pluginLocks(result.object.get()), 0);
  EXPECT_EQ(host_->lockCount(result.object.get()), 1);
  CFTypeRef got = host_->cfRef(result.object.get());
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(CFEqual(got, expected));
  // A cached answer (the same object as the test's) counts the test's own
  // retains; a fresh one only the wrapper's. Either way the method gave its
  // own +1 back.
  if (!q.owned) {
    EXPECT_EQ(got, expected);
  }
  // A constant of the framework (the empty string it gives for a nil key)
  // keeps its count whatever retains it; the wrapper's retain shows on others.
  if (got != expected) {
    EXPECT_EQ(CFGetRetainCount(got), 1) << "the method kept its own +1";
  } else if (!IsImmortal(got)) {
    // With a count of 2 before the call, the wrapper brings it to 3 and its destruction back to 2.
    // A method that kept a +1 of its own would show 4, then 3.
    EXPECT_EQ(CFGetRetainCount(got), expectedRetains + 1) << "the wrapper's retain alone is added";
    result.object.reset();
    EXPECT_EQ(CFGetRetainCount(expected), expectedRetains);
  }
  if (q.owned) CFRelease(expected);
  // What still holds a reference goes before the audit. expected has been released or was never
  // the test's, so it must not be touched from here on.
  result = {};
  argObjects.clear();
  bundle.reset();
  hostsim::Audit audit = host_->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

INSTANTIATE_TEST_SUITE_P(Queries, WrappedQueryTest, ::testing::ValuesIn(kWrappedQueries));

// The wrapper's one reference is a copied result's own +1, or one retain of
// a result the bundle keeps: the method adds no retain and release pair of
// its own, each a write of a count that every thread asking for the same
// answer shares. Also GetValueForInfoDictionaryKey, whose value the bundle keeps.
class WrapperReferenceTest : public WrappedQueryTest {};

// Net counts cannot show wasted work, so the calls themselves are counted. A Copy result that the
// wrapper retained and the method then released would end at the right count, yet show 1 retain
// and 1 release here, where 0 and 0 are required. A Get result needs exactly 1 and 0.
TEST_P(WrapperReferenceTest, IsTheResultsOwnOrOneRetain) {
  const WrappedQuery &q = GetParam();
  ASSERT_TRUE(host_.loaded().ok) << host_.loaded().error;
  Object bundle = host_.makeBundle(tree_);
  ASSERT_TRUE(bundle);
  std::vector<Object> argObjects;
  std::vector<Arg> args;
  for (const char *text : q.args) {
    argObjects.push_back(text ? host_.wrapString(text) : Object());
    args.emplace_back(argObjects.back());
  }

  // Reset after the arguments are wrapped and read right after the call, because wrapping, the
  // later checks and the end of result may retain or release too.
  CFStandInResetCallCounts();
  hostsim::CallResult result = host_->callMethod(bundle, q.method, args);
  const long retains = CFStandInCallCount("CFRetain");
  const long releases = CFStandInCallCount("CFRelease");
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_TRUE(result.object);
  EXPECT_EQ(retains, q.owned ? 0 : 1);
  EXPECT_EQ(releases, 0);
}

INSTANTIATE_TEST_SUITE_P(Queries, WrapperReferenceTest,
                         ::testing::ValuesIn(kWrappedQueries.begin(), kWrappedQueries.end()));

// A plain TEST_F that borrows tree_ and host_ from a parameterized fixture: there is no parameter,
// so GetParam() must not be called here. The value is a Get result, hence one retain and no
// release.
TEST_F(WrappedQueryTest, InfoValueIsWrappedWithOneRetain) {
  ASSERT_TRUE(host_.loaded().ok) << host_.loaded().error;
  Object bundle = host_.makeBundle(tree_);
  ASSERT_TRUE(bundle);
  Object key = host_.wrapString("CFBundleIdentifier");

  CFStandInResetCallCounts();
  hostsim::CallResult result = host_->callMethod(bundle, "GetValueForInfoDictionaryKey", {Arg(key)});
  const long retains = CFStandInCallCount("CFRetain");
  const long releases = CFStandInCallCount("CFRelease");
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_TRUE(result.object);
  EXPECT_EQ(host_->className(result.object.get()), std::string("CFStringKQZ"));
  EXPECT_EQ(retains, 1);
  EXPECT_EQ(releases, 0);
}

// Every instance member on a CFBundleKQZ that holds no bundle: nil or 0, and
// the CoreFoundation function is not called.
struct EmptyBundleCase {
  const char *method;
  size_t argCount;
  const char *function;
};

void PrintTo(const EmptyBundleCase &c, std::ostream *os) { *os << c.method << "/" << c.argCount; }

class EmptyBundleTest : public ::testing::TestWithParam<EmptyBundleCase> {};

TEST_P(EmptyBundleTest, AnswersNilWithoutCallingCoreFoundation) {
  const EmptyBundleCase &c = GetParam();
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object empty = host->newObject("CFBundleKQZ");
  ASSERT_TRUE(empty);
  ASSERT_EQ(host->cfRef(empty.get()), nullptr);
  Object key = host.wrapString("CFBundleName");
  // The same non-null string fills each argument, so a nil answer is owed to the empty bundle and
  // not to a missing argument; with argCount 0 the vector is empty. The members differ in what
  // they return, so object, string and integer are all checked, and the kinds a member does not
  // use are expected at their empty values.
  std::vector<Arg> args(c.argCount, Arg(key));

  CFStandInResetCallCounts();
  hostsim::CallResult result = host->callMethod(empty, c.method, args);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_FALSE(result.object);
  EXPECT_FALSE(result.string);
  EXPECT_EQ(result.integer, 0);
  EXPECT_EQ(CFStandInCallCount(c.function), 0);
  // Nil has to be decided before a result wrapper is made, so not even a discarded one may show
  // up.
  EXPECT_EQ(host->callCount("PluginNewInstance"), 0);
}

// LocalizedString has a row each for one, two and three arguments, as each form has to notice the
// empty bundle. Both package codes name CFBundleGetPackageInfo, the one call they come from.
INSTANTIATE_TEST_SUITE_P(
    Members, EmptyBundleTest,
    ::testing::Values(
        EmptyBundleCase{"URL", 0, "CFBundleCopyBundleURL"},
        EmptyBundleCase{"Identifier", 0, "CFBundleGetIdentifier"},
        EmptyBundleCase{"Version", 0, "CFBundleGetVersionNumber"},
        EmptyBundleCase{"DevelopmentRegion", 0, "CFBundleGetDevelopmentRegion"},
        EmptyBundleCase{"ResourceDirectory", 0, "CFBundleCopyResourcesDirectoryURL"},
        EmptyBundleCase{"PrivateFrameworksDirectory", 0, "CFBundleCopyPrivateFrameworksURL"},
        EmptyBundleCase{"SharedFrameworksDirectory", 0, "CFBundleCopySharedFrameworksURL"},
        EmptyBundleCase{"SupportFilesDirectory", 0, "CFBundleCopySupportFilesDirectoryURL"},
        EmptyBundleCase{"BuiltInPlugInsDirectory", 0, "CFBundleCopyBuiltInPlugInsURL"},
        EmptyBundleCase{"ExecutableFile", 0, "CFBundleCopyExecutableURL"},
        EmptyBundleCase{"SharedSupportURL", 0, "CFBundleCopySharedSupportURL"},
        EmptyBundleCase{"LocalizedString", 1, "CFBundleCopyLocalizedString"},
        EmptyBundleCase{"LocalizedString", 2, "CFBundleCopyLocalizedString"},
        EmptyBundleCase{"LocalizedString", 3, "CFBundleCopyLocalizedString"},
        EmptyBundleCase{"GetInfoDictionary", 0, "CFBundleGetInfoDictionary"},
        EmptyBundleCase{"GetLocalInfoDictionary", 0, "CFBundleGetLocalInfoDictionary"},
        EmptyBundleCase{"GetValueForInfoDictionaryKey", 1, "CFBundleGetValueForInfoDictionaryKey"},
        EmptyBundleCase{"PackageMacCreator", 0, "CFBundleGetPackageInfo"},
        EmptyBundleCase{"PackageMacType", 0, "CFBundleGetPackageInfo"},
        EmptyBundleCase{"ResourceURLForLocalization", 4, "CFBundleCopyResourceURLForLocalization"},
        EmptyBundleCase{"ResourceURLsOfTypeForLocalization", 3,
                        "CFBundleCopyResourceURLsOfTypeForLocalization"},
        EmptyBundleCase{"ResourceURL", 3, "CFBundleCopyResourceURL"},
        EmptyBundleCase{"ResourceURLsOfType", 2, "CFBundleCopyResourceURLsOfType"}));

// A CFStringKQZ that holds no string is passed on as NULL, like nil.
TEST(BundleQueryArguments, AnEmptyStringWrapperGoesToCoreFoundationAsNull) {
  BundleTree tree;
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  Object empty = host.wrap("CFStringKQZ", nullptr);
  // The two calls differ only in the key: a wrapper with a null reference against nil itself. The
  // value is nil in both, and with neither key nor value the framework answers with an empty
  // string, not null, so both results hold a string that can be compared.
  hostsim::CallResult viaEmpty =
      host->callMethod(bundle, "LocalizedString", {empty, Arg::nil("CFStringKQZ")});
  hostsim::CallResult viaNil =
      host->callMethod(bundle, "LocalizedString", {nullptr, Arg::nil("CFStringKQZ")});
  ASSERT_TRUE(viaEmpty.object && viaNil.object);
  EXPECT_TRUE(CFEqual(host->cfRef(viaEmpty.object.get()), host->cfRef(viaNil.object.get())));
  EXPECT_EQ(TextOf(static_cast<CFStringRef>(host->cfRef(viaEmpty.object.get()))), "");
}

// Two calls make two host objects holding the one +0 string, a retain each.
TEST(BundleQueryResults, EachCallMakesItsOwnWrapper) {
  BundleTree tree;
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  CFStringRef identifier = CFBundleGetIdentifier(host.refOf<CFBundleRef>(bundle));
  const CFIndex before = CFGetRetainCount(identifier);
  hostsim::CallResult first = host->callMethod(bundle, "Identifier");
  hostsim::CallResult second = host->callMethod(bundle, "Identifier");
  ASSERT_TRUE(first.object && second.object);
  EXPECT_NE(first.object.get(), second.object.get());
  EXPECT_EQ(host->cfRef(first.object.get()), identifier);
  EXPECT_EQ(host->cfRef(second.object.get()), identifier);
  // The method gets identifier at +0, so each wrapper has to add a retain of its own: a count of 5
  // before gives 7 with both alive. The test does not release identifier, as the bundle owns it.
  EXPECT_EQ(CFGetRetainCount(identifier), before + 2);
  EXPECT_EQ(TextOf(identifier), tree.identifier());
}

struct VersionCase {
  const char *version;
  // Wider than the 32 bits of CFBundleGetVersionNumber, so that a value with the top bit set can
  // be told from its negative reading.
  int64_t expected;
};

void PrintTo(const VersionCase &c, std::ostream *os) { *os << c.version; }

class BundleVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(BundleVersionTest, ComesBackZeroExtended) {
  BundleTreeOptions options;
  options.version = GetParam().version;
  BundleTree tree(options);
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  hostsim::CallResult result = host->callMethod(bundle, "Version");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.integer, GetParam().expected);
}

// The version's digits are packed in hexadecimal: 1.2.3 gives 01, 2 and 3, followed by 8000.
// 80.1.2 gives 0x80128000, which is 2148696064 when zero-extended; carried through a signed 32-bit
// integer it would come back as -2146271232. Text that is no version gives 0.
INSTANTIATE_TEST_SUITE_P(Versions, BundleVersionTest,
                         ::testing::Values(VersionCase{"1.2.3", 0x01238000},
                                           // top bit set: positive, not negative
                                           VersionCase{"80.1.2", int64_t{0x80128000}},
                                           VersionCase{"not a version", 0}));

struct PackageCase {
  const char *label;
  std::optional<std::string> pkgInfo;
  const char *method;
  std::string bytes;
  // 0x0600 for codes whose four bytes are all below 0x80, zero bytes included, and 0 as soon as
  // one byte has its high bit set, whether it comes first or last.
  uint32_t encoding;
};

void PrintTo(const PackageCase &c, std::ostream *os) { *os << c.label; }

class PackageCodeTest : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageCodeTest, ComesBackAsFourBytesInReadingOrder) {
  const PackageCase &c = GetParam();
  BundleTreeOptions options;
  options.pkgInfo = c.pkgInfo;
  BundleTree tree(options);
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  CFStandInResetCallCounts();
  hostsim::CallResult result = host->callMethod(bundle, c.method);
  ASSERT_TRUE(result.ok()) << result.error;
  // Both codes come from the one call.
  EXPECT_EQ(CFStandInCallCount("CFBundleGetPackageInfo"), 1);
  ASSERT_TRUE(result.string);
  // Reading order means high byte first. The code for APPL is 0x4150504C; copied straight from
  // memory on a little-endian machine, it would read LPPA.
  EXPECT_EQ(result.string.bytes(), c.bytes);
  EXPECT_EQ(result.string.encoding(), c.encoding);
  EXPECT_EQ(host->stringLocks(result.string.get()), 1);
  result = {};
  bundle.reset();
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

// The lengths are written out because a string built from a literal alone stops at the first zero
// byte, which would leave the row of zero bytes empty. The literal is split after \x8E because a
// hex escape takes every hex digit that follows, and a, b and c are hex digits.
INSTANTIATE_TEST_SUITE_P(
    Codes, PackageCodeTest,
    ::testing::Values(
        PackageCase{"AsciiType", std::string("APPLcaf\x8E", 8), "PackageMacType", "APPL", 0x0600},
        PackageCase{"HighByteCreatorIsMacRoman", std::string("APPLcaf\x8E", 8), "PackageMacCreator",
                    std::string("caf\x8E", 4), 0},
        PackageCase{"HighFirstByteIsMacRoman",
                    std::string("\x8E"
                                "abcKQZ!",
                                8),
                    "PackageMacType",
                    std::string("\x8E"
                                "abc",
                                4),
                    0},
        PackageCase{"ZeroCodeKeepsItsFourZeroBytes", std::string("\0\0\0\0KQZ!", 8), "PackageMacType",
                    std::string(4, '\0'), 0x0600},
        PackageCase{"DefaultsWithoutPkgInfo", std::nullopt, "PackageMacCreator", "????", 0x0600}));

}  // namespace
