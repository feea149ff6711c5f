// Version numbers: CFBundleVersion texts packed vers-style, numbers taken as
// they are, and the CFBundleNumericVersion key that goes with them.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::TempTree;

struct VersionCase {
  const char *text;
  UInt32 expected;
};

const VersionCase kVersions[] = {
    {"1.2.3", 0x01238000},
    {"2.5.3d5", 0x02532005},
    {"10.1", 0x10108000},
    {"1", 0x01008000},
    {"99.9.9", 0x99998000},
    {"1.0a1", 0x01004001},
    {"1.0b255", 0x010060FF},
    // Ten characters, the longest text a number is read from.
    {"10.1.1b255", 0x101160FF},
    {"3.1.4f2", 0x03148002},
    {"0.0", 0x00008000},
    {"100", 0},
    {"1.10", 0},
    {"1.2.10", 0},
    {"1.2.3.4", 0},
    {"1.0b256", 0},
    {"1.0x1", 0},
    {"1.0b", 0x01006000},
    {".5", 0x00508000},
    {"b", 0x00006000},
    {"1b2", 0x01006002},
    {"1.2.", 0x01208000},
    {"1.2.3b1234", 0},
    {"12.3.4b1234", 0},
    {"", 0},
    {" 1.2", 0},
    {"1.2 ", 0},
    {"abc", 0},
    {"1..2", 0},
    {"1.", 0x01008000},
};

class BundleVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(BundleVersionTest, PacksTheVersionText) {
  TempTree tree;
  tree.Write("V.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleVersion", GetParam().text}}));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("V.bundle")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(CFBundleGetVersionNumber(bundle.get()), GetParam().expected);
  // A string version always gives the numeric key, 0 included, as a 32-bit number.
  CFTypeRef numeric =
      CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), CFSTR("CFBundleNumericVersion"));
  ASSERT_NE(numeric, nullptr);
  ASSERT_EQ(CFGetTypeID(numeric), CFNumberGetTypeID());
  EXPECT_EQ(CFNumberGetType(static_cast<CFNumberRef>(numeric)), kCFNumberSInt32Type);
  SInt32 value = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(numeric), kCFNumberSInt32Type, &value);
  EXPECT_EQ(UInt32(value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, BundleVersionTest, ::testing::ValuesIn(kVersions));

// What the info file holds, and the number the bundle then has.
struct NumericCase {
  const char *name;
  const char *entries;  // the dictionary's XML content
  UInt32 expected;
};

const NumericCase kNumericCases[] = {
    // A number CFBundleVersion gives no numeric version.
    {"NumberVersionIsNone", "<key>CFBundleVersion</key><integer>7</integer>", 0},
    // An explicit CFBundleNumericVersion is read first: a number is kept as is,
    {"ExplicitNumberWins",
     "<key>CFBundleNumericVersion</key><integer>19103744</integer><key>CFBundleVersion</key><string>2.0</"
     "string>",
     19103744},
    // its low 32 bits,
    {"ExplicitNumberLow32Bits", "<key>CFBundleNumericVersion</key><integer>4294967303</integer>", 7},
    // a string is packed,
    {"ExplicitText",
     "<key>CFBundleNumericVersion</key><string>1.2</string><key>CFBundleVersion</key><string>3.0</string>",
     0x01208000},
    // anything else hides CFBundleVersion.
    {"ExplicitOtherHidesVersion",
     "<key>CFBundleNumericVersion</key><true/><key>CFBundleVersion</key><string>3.0</string>", 0},
};

class NumericVersionTest : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericVersionTest, ExplicitKeyFirst) {
  TempTree tree;
  tree.Write("N.bundle/Info.plist", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") +
                                        GetParam().entries + "</dict></plist>");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("N.bundle")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(CFBundleGetVersionNumber(bundle.get()), GetParam().expected);
  CFTypeRef numeric =
      CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), CFSTR("CFBundleNumericVersion"));
  if (numeric != nullptr) {
    EXPECT_EQ(CFGetTypeID(numeric), CFNumberGetTypeID());
  }
  if (GetParam().expected != 0) {
    EXPECT_NE(numeric, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Info, NumericVersionTest, ::testing::ValuesIn(kNumericCases),
                         [](const ::testing::TestParamInfo<NumericCase> &info) { return info.param.name; });

}  // namespace
