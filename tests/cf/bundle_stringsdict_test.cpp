// A table's .stringsdict beside its .strings: found as a resource of its own,
// read as any property list, its top-level entries over the .strings pairs.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::NewString;
using bundle_test::TempTree;
using bundle_test::TextOf;

// A .stringsdict whose entries "shared" and "plural" are plural rules
// (dictionaries), and whose "word" is a plain string.
const char kPlurals[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>shared</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@n@</string></dict>
<key>plural</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@n@</string></dict>
<key>word</key><string>from dict</string>
</dict></plist>)";

// The keys are chosen against kPlurals: "shared" and "word" are in both, with different values, so
// the winner shows. "only" is found just here and proves that the pairs are still read when a
// .stringsdict is present.
const char kPairs[] = "\"shared\" = \"from strings\"; \"only\" = \"pair\"; \"word\" = \"pair word\";";

// Looks up one key in T.bundle, without a default value. The bundle is created and released within
// each call; the returned value is a +1 reference of its own, so it outlives the bundle. A null
// `table` asks for the default table, Localizable.
Held<CFTypeRef> Value(const TempTree &tree, const char *key, const char *table = nullptr) {
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("T.bundle")));
  // A null result fails the callers' expectations, since both IsDictionary and TextOf accept null.
  if (!bundle) return Held<CFTypeRef>(nullptr);
  Held<CFStringRef> cfKey(NewString(key));
  Held<CFStringRef> cfTable(table != nullptr ? NewString(table) : nullptr);
  return Held<CFTypeRef>(CFBundleCopyLocalizedString(bundle.get(), cfKey.get(), nullptr, cfTable.get()));
}

// Tells a plural rule from a text. The null test must come first, as CFGetTypeID needs a real
// object.
bool IsDictionary(const Held<CFTypeRef> &value) {
  return value.get() != nullptr && CFGetTypeID(value.get()) == CFDictionaryGetTypeID();
}

struct Placement {
  const char *name;
  const char *strings;      // where Localizable.strings lies, or null
  const char *stringsdict;  // where Localizable.stringsdict lies
};

class StringsdictTest : public ::testing::TestWithParam<Placement> {};

// The same expectations apply wherever the two files lie. Each file is found separately, so a
// .strings at the top of the bundle is still overridden by a .stringsdict in en.lproj.
TEST_P(StringsdictTest, EntriesOverrideThePairs) {
  TempTree tree;
  if (GetParam().strings != nullptr) tree.Write(GetParam().strings, kPairs);
  tree.Write(GetParam().stringsdict, kPlurals);
  EXPECT_TRUE(IsDictionary(Value(tree, "plural")));
  EXPECT_EQ(TextOf(Value(tree, "word").get()), "from dict");
  // "shared" and "only" say something about merging just when there are pairs to merge with, so
  // the row Alone skips them.
  if (GetParam().strings != nullptr) {
    EXPECT_TRUE(IsDictionary(Value(tree, "shared")));
    EXPECT_EQ(TextOf(Value(tree, "only").get()), "pair");
  }
  // In neither file and without a default, the key itself comes back.
  EXPECT_EQ(TextOf(Value(tree, "missing").get()), "missing");
}

INSTANTIATE_TEST_SUITE_P(Tables, StringsdictTest,
                         ::testing::Values(Placement{"SameFolder", "T.bundle/Localizable.strings",
                                                     "T.bundle/Localizable.stringsdict"},
                                           Placement{"OtherFolder", "T.bundle/Localizable.strings",
                                                     "T.bundle/en.lproj/Localizable.stringsdict"},
                                           Placement{"Alone", nullptr, "T.bundle/Localizable.stringsdict"}),
                         [](const ::testing::TestParamInfo<Placement> &info) { return info.param.name; });

// The same key is asked for in two tables. "Other" has the rule, while the default table does not
// exist here and gives back the key, so a .stringsdict serves the table it is named after and no
// other.
TEST(StringsdictRulesTest, ANamedTableHasItsOwn) {
  TempTree tree;
  tree.Write("T.bundle/Other.stringsdict", kPlurals);
  EXPECT_TRUE(IsDictionary(Value(tree, "plural", "Other")));
  EXPECT_EQ(TextOf(Value(tree, "plural").get()), "plural");
}

TEST(StringsdictRulesTest, OneThatIsNoDictionaryIsNotUsed) {
  TempTree tree;
  tree.Write("T.bundle/Localizable.strings", kPairs);
  // An array in the old text form of property lists: it parses, but its top level has no keys. The
  // lookup then keeps the pair from the .strings file.
  tree.Write("T.bundle/Localizable.stringsdict", "(\"shared\", \"x\")");
  EXPECT_EQ(TextOf(Value(tree, "shared").get()), "from strings");
}

}  // namespace
