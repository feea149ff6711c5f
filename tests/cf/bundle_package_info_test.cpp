// Package codes: PkgInfo first, then the info dictionary, then BNDL and ????.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "bundle_test_support.h"

namespace {

using bundle_test::Code;
using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::TempTree;

struct PackageCase {
  const char *name;
  const char *layoutRoot;  // "Contents/" for the application layout, "" for flat
  std::optional<std::string> pkgInfo;
  std::vector<std::pair<std::string, std::string>> info;
  UInt32 type;
  UInt32 creator;
};

const PackageCase kCases[] = {
    {"PkgInfoWins",
     "Contents/",
     std::string("APPLKQZ1"),
     {{"CFBundlePackageType", "FMWK"}},
     Code("APPL"),
     Code("KQZ1")},
    {"PkgInfoLongerIsCut", "Contents/", std::string("APPLkqz2\n"), {}, Code("APPL"), Code("kqz2")},
    {"PkgInfoHighBytes",
     "Contents/",
     std::string("\x80\xFF\x01\x02\xA5\xA5\xA5\xA5"),
     {},
     0x80FF0102,
     0xA5A5A5A5},
    {"PkgInfoTooShort",
     "Contents/",
     std::string("APPL"),
     {{"CFBundlePackageType", "FMWK"}},
     Code("FMWK"),
     Code("?\??\?")},
    {"InfoKeys",
     "Contents/",
     std::nullopt,
     {{"CFBundlePackageType", "APPL"}, {"CFBundleSignature", "Kqz!"}},
     Code("APPL"),
     Code("Kqz!")},
    {"InfoKeysWrongLength",
     "Contents/",
     std::nullopt,
     {{"CFBundlePackageType", "APP"}, {"CFBundleSignature", "KQZ12"}},
     Code("BNDL"),
     Code("?\??\?")},
    {"Defaults", "Contents/", std::nullopt, {}, Code("BNDL"), Code("?\??\?")},
    // A flat bundle has no PkgInfo: a file of that name is an ordinary resource.
    {"FlatIgnoresPkgInfo",
     "",
     std::string("APPLKQZ1"),
     {{"CFBundleSignature", "Flat"}},
     Code("BNDL"),
     Code("Flat")},
};

class PackageInfoTest : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageInfoTest, ReadsBothCodes) {
  const PackageCase &c = GetParam();
  TempTree tree;
  const std::string base = std::string("P.app/") + c.layoutRoot;
  tree.Write(base + "Info.plist", bundle_test::InfoPlist(c.info));
  if (c.pkgInfo) tree.Write(base + "PkgInfo", *c.pkgInfo);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("P.app")));
  ASSERT_TRUE(bundle);
  UInt32 type = 0;
  UInt32 creator = 0;
  CFBundleGetPackageInfo(bundle.get(), &type, &creator);
  EXPECT_EQ(type, c.type);
  EXPECT_EQ(creator, c.creator);
  // Either address may be left out.
  UInt32 onlyCreator = 0;
  CFBundleGetPackageInfo(bundle.get(), nullptr, &onlyCreator);
  EXPECT_EQ(onlyCreator, c.creator);
}

INSTANTIATE_TEST_SUITE_P(Sources, PackageInfoTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PackageCase> &info) { return info.param.name; });

}  // namespace
