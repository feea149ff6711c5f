// Bad input never crashes: every bundle function with a null or wrong-typed
// bundle and null arguments gives its null or zero answer.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <functional>

#include "bundle_test_support.h"

namespace {

using bundle_test::Held;
using bundle_test::TextOf;

// Calls bundle functions with a null reference and with a CFString posing as a bundle, and checks
// the fallback answers. The first test walks a table of named closures that turn each result into
// a CFTypeRef, so one loop can compare them with null; the functions that answer with numbers or
// through out-parameters get a second loop. The second test adds a real but empty bundle, to pin
// down what a localized string lookup answers when no table supplies the key.
struct NullCase {
  const char *name;
  std::function<CFTypeRef(CFBundleRef)> call;
};

// A string passed where a bundle is expected must be refused, not misread.
CFBundleRef NotABundle() {
  // CFSTR gives a pointer to const and CFBundleRef points to non-const, hence the chain of casts.
  // The constant string needs no release, so the result can be passed around without a holder.
  return reinterpret_cast<CFBundleRef>(const_cast<void *>(static_cast<const void *>(CFSTR("x"))));
}

TEST(BundleBadInputTest, NullOrForeignBundleGivesNull) {
  const NullCase cases[] = {
      {"CopyBundleURL", [](CFBundleRef b) { return CFTypeRef(CFBundleCopyBundleURL(b)); }},
      {"CopyResourcesDirectoryURL",
       [](CFBundleRef b) { return CFTypeRef(CFBundleCopyResourcesDirectoryURL(b)); }},
      {"CopyPrivateFrameworksURL",
       [](CFBundleRef b) { return CFTypeRef(CFBundleCopyPrivateFrameworksURL(b)); }},
      {"CopySharedFrameworksURL",
       [](CFBundleRef b) { return CFTypeRef(CFBundleCopySharedFrameworksURL(b)); }},
      {"CopySupportFilesDirectoryURL",
       [](CFBundleRef b) { return CFTypeRef(CFBundleCopySupportFilesDirectoryURL(b)); }},
      {"CopyBuiltInPlugInsURL", [](CFBundleRef b) { return CFTypeRef(CFBundleCopyBuiltInPlugInsURL(b)); }},
      {"CopyExecutableURL", [](CFBundleRef b) { return CFTypeRef(CFBundleCopyExecutableURL(b)); }},
      {"CopySharedSupportURL", [](CFBundleRef b) { return CFTypeRef(CFBundleCopySharedSupportURL(b)); }},
      {"GetIdentifier", [](CFBundleRef b) { return CFTypeRef(CFBundleGetIdentifier(b)); }},
      {"GetDevelopmentRegion", [](CFBundleRef b) { return CFTypeRef(CFBundleGetDevelopmentRegion(b)); }},
      {"GetInfoDictionary", [](CFBundleRef b) { return CFTypeRef(CFBundleGetInfoDictionary(b)); }},
      {"GetLocalInfoDictionary", [](CFBundleRef b) { return CFTypeRef(CFBundleGetLocalInfoDictionary(b)); }},
      {"GetValueForInfoDictionaryKey",
       [](CFBundleRef b) { return CFBundleGetValueForInfoDictionaryKey(b, kCFBundleNameKey); }},
      {"CopyResourceURL",
       [](CFBundleRef b) { return CFTypeRef(CFBundleCopyResourceURL(b, CFSTR("a"), CFSTR("b"), nullptr)); }},
      {"CopyResourceURLForLocalization",
       [](CFBundleRef b) {
         return CFTypeRef(
             CFBundleCopyResourceURLForLocalization(b, CFSTR("a"), nullptr, nullptr, CFSTR("en")));
       }},
      {"CopyResourceURLsOfType",
       [](CFBundleRef b) { return CFTypeRef(CFBundleCopyResourceURLsOfType(b, nullptr, nullptr)); }},
      {"CopyResourceURLsOfTypeForLocalization",
       [](CFBundleRef b) {
         return CFTypeRef(CFBundleCopyResourceURLsOfTypeForLocalization(b, nullptr, nullptr, nullptr));
       }},
      {"CopyBundleLocalizations",
       [](CFBundleRef b) { return CFTypeRef(CFBundleCopyBundleLocalizations(b)); }},
  };
  for (const NullCase &c : cases) {
    // When the check holds there is nothing to release, even for the Copy functions, because no
    // object was handed over.
    EXPECT_EQ(c.call(nullptr), nullptr) << c.name;
    EXPECT_EQ(c.call(NotABundle()), nullptr) << c.name;
  }
  for (CFBundleRef bundle : {CFBundleRef(nullptr), NotABundle()}) {
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0u);
    // Both start at 1 so that a call which left them untouched would fail below: the defaults have
    // to be written even without a usable bundle.
    UInt32 type = 1;
    UInt32 creator = 1;
    CFBundleGetPackageInfo(bundle, &type, &creator);
    EXPECT_EQ(type, bundle_test::Code("BNDL"));
    // The backslashes keep the question marks from forming a trigraph; the code compared is four
    // plain question marks.
    EXPECT_EQ(creator, bundle_test::Code("?\??\?"));
    // Either out-parameter may be null; this call only has to return.
    CFBundleGetPackageInfo(bundle, nullptr, nullptr);
  }
}

TEST(BundleBadInputTest, LocalizedStringFallbacksWithoutATable) {
  bundle_test::TempTree tree;
  tree.MakeDirectory("E.bundle");
  Held<CFBundleRef> bundle(bundle_test::CreateBundleAt(tree.Path("E.bundle")));
  ASSERT_TRUE(bundle);
  struct Case {
    CFBundleRef bundle;
    CFStringRef key;
    CFStringRef value;
    CFStringRef table;
    const char *expected;
  };
  // The value is preferred to the key: "key" with "val" gives "val", and "key" with no value gives
  // "key". A table name that climbs out of the bundle, a null bundle and a foreign object all end
  // in this same fallback.
  const Case cases[] = {
      {bundle.get(), nullptr, nullptr, nullptr, ""},
      {bundle.get(), nullptr, CFSTR("val"), nullptr, "val"},
      {bundle.get(), CFSTR("key"), nullptr, nullptr, "key"},
      {bundle.get(), CFSTR("key"), CFSTR(""), nullptr, "key"},
      {bundle.get(), CFSTR("key"), CFSTR("val"), CFSTR(""), "val"},
      {bundle.get(), CFSTR("key"), CFSTR("val"), CFSTR("../../etc/passwd"), "val"},
      {nullptr, CFSTR("key"), CFSTR("val"), nullptr, "val"},
      {NotABundle(), CFSTR("key"), nullptr, nullptr, "key"},
  };
  for (const Case &c : cases) {
    Held<CFStringRef> result(CFBundleCopyLocalizedString(c.bundle, c.key, c.value, c.table));
    EXPECT_EQ(TextOf(result.get()), c.expected);
  }
}

}  // namespace
