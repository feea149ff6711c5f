// The seven standard key constants as shared methods of CFBundleKQZ.
#include <gtest/gtest.h>

#include "support/bundle_host.h"
#include "support/bundle_tree.h"

namespace {

using hostsim::HostConfig;
using hostsim::Object;

struct KeyCase {
  const char *method;
  const char *text;
  // The address of the framework's constant, not its value: the string is read only when the test
  // runs. Null for the display name, where there is no import to compare with and the text alone
  // is checked.
  const CFStringRef *imported;  // null for the plug-in's own constant
};

const KeyCase kKeys[] = {
    {"kCFBundleInfoDictionaryVersionKey", "CFBundleInfoDictionaryVersion",
     &kCFBundleInfoDictionaryVersionKey},
    {"kCFBundleExecutableKey", "CFBundleExecutable", &kCFBundleExecutableKey},
    {"kCFBundleIdentifierKey", "CFBundleIdentifier", &kCFBundleIdentifierKey},
    {"kCFBundleVersionKey", "CFBundleVersion", &kCFBundleVersionKey},
    {"kCFBundleDevelopmentRegionKey", "CFBundleDevelopmentRegion", &kCFBundleDevelopmentRegionKey},
    {"kCFBundleNameKey", "CFBundleName", &kCFBundleNameKey},
    {"kCFBundleDisplayNameKey", "CFBundleDisplayName", nullptr},
};

struct KeyHostCase {
  KeyCase key;
  bool stringClassPresent;
};

void PrintTo(const KeyHostCase &c, std::ostream *os) {
  *os << c.key.method << (c.stringClassPresent ? "" : "/withoutCFStringKQZ");
}

class KeyConstantTest : public ::testing::TestWithParam<KeyHostCase> {};

// Both calls must return different host objects around the very same CFString. Pointer equality
// matters: a string made anew on each call would pass the text check but not this one. On a host
// without the CFStringKQZ class the constant still arrives, wrapped as a CFObjectKQZ.
TEST_P(KeyConstantTest, EachCallWrapsTheOneConstantString) {
  const KeyCase &k = GetParam().key;
  HostConfig config;
  if (!GetParam().stringClassPresent) config.withoutSibling("CFStringKQZ");
  BundleHost host(config);
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  hostsim::CallResult first = host->callShared("CFBundleKQZ", k.method);
  hostsim::CallResult second = host->callShared("CFBundleKQZ", k.method);
  ASSERT_TRUE(first.object && second.object) << first.error;
  EXPECT_EQ(host->className(first.object.get()),
            GetParam().stringClassPresent ? "CFStringKQZ" : "CFObjectKQZ");
  EXPECT_NE(first.object.get(), second.object.get());
  auto string = host.refOf<CFStringRef>(first.object);
  EXPECT_EQ(host.refOf<CFStringRef>(second.object), string);
  EXPECT_EQ(TextOf(string), k.text);
  if (k.imported != nullptr) {
    EXPECT_EQ(string, *k.imported);
  }
  // Both wrappers are cleared first, so the audit sees only what the two calls left behind.
  first = {};
  second = {};
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

// Each key runs once with the CFStringKQZ class present and once without, so seven keys give 14
// cases.
std::vector<KeyHostCase> AllKeyHostCases() {
  std::vector<KeyHostCase> cases;
  for (const KeyCase &k : kKeys) {
    cases.push_back({k, true});
    cases.push_back({k, false});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyConstantTest, ::testing::ValuesIn(AllKeyHostCases()));

// The display-name key works as a key like any other: the localized value first.
TEST(DisplayNameKey, LooksUpTheLocalizedDisplayName) {
  BundleTree tree;
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  hostsim::CallResult key = host->callShared("CFBundleKQZ", "kCFBundleDisplayNameKey");
  ASSERT_TRUE(key.object);
  hostsim::CallResult value = host->callMethod(bundle, "GetValueForInfoDictionaryKey", {key.object});
  ASSERT_TRUE(value.object);
  auto text = host.refOf<CFStringRef>(value.object);
  EXPECT_EQ(TextOf(text), TextOf(static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(
                              host.refOf<CFBundleRef>(bundle), CFSTR("CFBundleDisplayName")))));
  // The comparison above only shows that plug-in and framework agree. The literal pins down that
  // the answer is the localized name, so a tree that lost its localized entry cannot pass
  // unnoticed.
  EXPECT_EQ(TextOf(text), "Probe Local");
}

}  // namespace
