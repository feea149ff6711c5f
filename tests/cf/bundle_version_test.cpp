// Version numbers: CFBundleVersion texts packed vers-style, numbers taken as
// they are, and the CFBundleNumericVersion key that goes with them.
#include <CFStandIn/Testing.h>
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
    {"3.1.4f2", 0x03148002},
    {"0.0", 0x00008000},
    {"100", 0},
    {"1.10", 0},
    {"1.2.10", 0},
    {"1.2.3.4", 0},
    {"1.0b256", 0},
    {"1.0x1", 0},
    {"1.0b", 0},
    {"", 0},
    {" 1.2", 0},
    {"1.2 ", 0},
    {"abc", 0},
    {"1..2", 0},
    {"1.", 0},
};

class BundleVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(BundleVersionTest, PacksTheVersionText) {
  TempTree tree;
  tree.Write("V.bundle/Info.plist", bundle_test::InfoPlist({{"CFBundleVersion", GetParam().text}}));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("V.bundle")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(CFBundleGetVersionNumber(bundle.get()), GetParam().expected);
  // The numeric key is there exactly when the text parses ("0.0" parses too).
  CFTypeRef numeric =
      CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), CFSTR("CFBundleNumericVersion"));
  EXPECT_EQ(numeric != nullptr, GetParam().expected != 0);
  if (numeric != nullptr) {
    SInt64 value = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(numeric), kCFNumberSInt64Type, &value);
    EXPECT_EQ(value, SInt64(GetParam().expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, BundleVersionTest, ::testing::ValuesIn(kVersions));

TEST(BundleVersionNumberTest, NumberValueIsTakenAsItIs) {
  TempTree tree;
  tree.Write(
      "N.bundle/Info.plist",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key><integer>2147483648"
      "</integer></dict></plist>");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("N.bundle")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(CFBundleGetVersionNumber(bundle.get()), 0x80000000u);

  struct Case {
    SInt64 value;
    UInt32 expected;
  };
  const Case cases[] = {{0x01238000, 0x01238000}, {7, 7}, {-1, 0}, {SInt64(1) << 32, 0}};
  for (const Case &c : cases) {
    Held<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt64Type, &c.value));
    CFStandInBundleSetInfoValue(bundle.get(), kCFBundleVersionKey, number.get());
    EXPECT_EQ(CFBundleGetVersionNumber(bundle.get()), c.expected) << c.value;
  }
  CFStandInBundleSetInfoValue(bundle.get(), kCFBundleVersionKey, kCFBooleanTrue);
  EXPECT_EQ(CFBundleGetVersionNumber(bundle.get()), 0u);
}

}  // namespace
