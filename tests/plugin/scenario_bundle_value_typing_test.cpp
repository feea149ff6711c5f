// Information-dictionary values come back as the wrapper class of their own
// type, CoreText types included; and the method's own failure rows.
#include <CFStandIn/Testing.h>
#include <gtest/gtest.h>

#include "support/bundle_host.h"
#include "support/bundle_tree.h"
#include "support/bundle_value_checks.h"

namespace {

using hostsim::Arg;
using hostsim::HostConfig;
using hostsim::Object;

class InfoValueRowTest : public ::testing::TestWithParam<InfoValueCase> {};

TEST_P(InfoValueRowTest, ComesBackAsItsRowsClass) { CheckInfoValueRow(GetParam(), true); }

// Names each test after its row, so row 3 runs as "Row3". Test names must be unique within a
// suite, so two cases must not share a row number.
INSTANTIATE_TEST_SUITE_P(Rows, InfoValueRowTest, ::testing::ValuesIn(InfoValueCases()),
                         [](const auto &info) { return "Row" + std::to_string(info.param.row); });

class InfoValueQuery : public ::testing::Test {
 protected:
  explicit InfoValueQuery(HostConfig config = {}) : host_(std::move(config)) {}
  void SetUp() override {
    ASSERT_TRUE(host_.loaded().ok) << host_.loaded().error;
    bundle_ = host_.makeBundle(tree_);
    ASSERT_TRUE(bundle_);
  }
  void TearDown() override {
    // The fixture's own reference has to go before the audit, or the bundle would still be held
    // while the host looks for leftovers.
    bundle_.reset();
    hostsim::Audit audit = host_->audit();
    EXPECT_TRUE(audit.clean()) << audit.text();
  }
  hostsim::CallResult valueFor(const Arg &key) {
    return host_->callMethod(bundle_, "GetValueForInfoDictionaryKey", {key});
  }
  // Members are destroyed in reverse order, so the bundle object goes before its host, and the
  // host before the tree the bundle was made from.
  BundleTree tree_;
  BundleHost host_;
  Object bundle_;
};

TEST_F(InfoValueQuery, RequiresItsKey) {
  Object empty = host_.wrap("CFStringKQZ", nullptr);
  // Two ways to have no key: a nil argument, and a real wrapper object that holds a null
  // reference. Both must give nil without an error and without reaching the framework.
  for (const Arg &key : {Arg::nil("CFStringKQZ"), Arg(empty)}) {
    CFStandInResetCallCounts();
    hostsim::CallResult result = valueFor(key);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(result.object);
    EXPECT_EQ(CFStandInCallCount("CFBundleGetValueForInfoDictionaryKey"), 0);
  }
}

TEST_F(InfoValueQuery, MissingKeyGivesNilWithoutTypeQuestions) {
  // The key is wrapped before the counters are reset, so the counts cover the lookup alone. Zero
  // for both functions shows that a null value ends the method before it compares types.
  Object key = host_.wrapString("NoSuchKey");
  CFStandInResetCallCounts();
  EXPECT_FALSE(valueFor(key).object);
  EXPECT_EQ(CFStandInCallCount("CFGetTypeID"), 0);
  EXPECT_EQ(CFStandInCallCount("CFNullGetTypeID"), 0);
}

TEST_F(InfoValueQuery, EachCallWrapsTheValueAnew) {
  Object key = host_.wrapString("ProbeString");
  // This call runs before the reset, so the counts below belong to the second call alone. An
  // identifier cached by the first call would show up as 0 instead of 1.
  hostsim::CallResult first = valueFor(key);
  CFStandInResetCallCounts();
  hostsim::CallResult second = valueFor(key);
  // No identifier is kept from the first call: the rows up to the string's are asked again.
  for (const char *function :
       {"CFNullGetTypeID", "CFURLGetTypeID", "CFDictionaryGetTypeID", "CFStringGetTypeID"})
    EXPECT_EQ(CFStandInCallCount(function), 1) << function;
  ASSERT_TRUE(first.object && second.object);
  // Two distinct wrapper objects around one and the same framework value: the wrapper is new on
  // each call, the value is not copied.
  EXPECT_NE(first.object.get(), second.object.get());
  CFTypeRef value = host_->cfRef(first.object.get());
  EXPECT_EQ(host_->cfRef(second.object.get()), value);
  EXPECT_EQ(TextOf(static_cast<CFStringRef>(value)), "text");
  first = {};
  second = {};
}

// Values as the bundle's own property list gives them.
struct PlistValueCase {
  const char *key;
  const char *expectedClass;
};

// Without this, GoogleTest would print the struct as raw bytes. The suite has no name generator,
// so its tests are numbered and the key printed here tells which case failed.
void PrintTo(const PlistValueCase &c, std::ostream *os) { *os << c.key; }

class PlistValueTest : public ::testing::TestWithParam<PlistValueCase> {};

TEST_P(PlistValueTest, ComesBackAsItsTypesClass) {
  BundleTree tree;
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  Object key = host.wrapString(GetParam().key);
  hostsim::CallResult result = host->callMethod(bundle, "GetValueForInfoDictionaryKey", {key});
  ASSERT_TRUE(result.object);
  EXPECT_EQ(host->className(result.object.get()), GetParam().expectedClass);
}

INSTANTIATE_TEST_SUITE_P(Plist, PlistValueTest,
                         ::testing::Values(PlistValueCase{"ProbeString", "CFStringKQZ"},
                                           PlistValueCase{"ProbeNumber", "CFNumberKQZ"},
                                           PlistValueCase{"ProbeBoolean", "CFBooleanKQZ"},
                                           PlistValueCase{"ProbeArray", "CFArrayKQZ"},
                                           PlistValueCase{"ProbeDictionary", "CFDictionaryKQZ"},
                                           PlistValueCase{"ProbeData", "CFBinaryDataKQZ"},
                                           PlistValueCase{"ProbeDate", "CFDateKQZ"}));

TEST(InfoValueClassMissing, NumberComesBackAsTheBaseClass) {
  BundleTree tree;
  // With the number wrapper withheld, the value must still arrive, held by the base class. The
  // type check at the end shows that the reference inside is still a number, so just the wrapper
  // class is lost.
  BundleHost host(HostConfig{}.withoutSibling("CFNumberKQZ"));
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  Object key = host.wrapString("ProbeNumber");
  hostsim::CallResult result = host->callMethod(bundle, "GetValueForInfoDictionaryKey", {key});
  ASSERT_TRUE(result.object);
  EXPECT_EQ(host->className(result.object.get()), "CFObjectKQZ");
  EXPECT_EQ(CFGetTypeID(host->cfRef(result.object.get())), CFNumberGetTypeID());
}

}  // namespace
