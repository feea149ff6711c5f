// Package codes: the first PkgInfo, then the info dictionary, then defaults
// that depend on what the folder looks like.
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
  const char *folder;      // the bundle folder's name
  const char *layoutRoot;  // where Info.plist goes: "Contents/", "" for flat
  std::vector<std::pair<std::string, std::string>> pkgInfos;  // path in the bundle, content
  std::vector<std::pair<std::string, std::string>> info;
  UInt32 type;
  UInt32 creator;
};

const std::string kLongPkgInfo = "APPLlong" + std::string(5000, 'x');

const PackageCase kCases[] = {
    {"PkgInfoWins",
     "P.app",
     "Contents/",
     {{"Contents/PkgInfo", "APPLKQZ1"}},
     {{"CFBundlePackageType", "FMWK"}},
     Code("APPL"),
     Code("KQZ1")},
    {"PkgInfoLongerIsCut",
     "P.app",
     "Contents/",
     {{"Contents/PkgInfo", "APPLkqz2\n"}},
     {},
     Code("APPL"),
     Code("kqz2")},
    // Only the first eight bytes count, however long the file.
    {"PkgInfoLargerThanAPage",
     "P.bundle",
     "Contents/",
     {{"Contents/PkgInfo", kLongPkgInfo}},
     {},
     Code("APPL"),
     Code("long")},
    {"PkgInfoHighBytes",
     "P.app",
     "Contents/",
     {{"Contents/PkgInfo", std::string("\x80\xFF\x01\x02\xA5\xA5\xA5\xA5")}},
     {},
     0x80FF0102,
     0xA5A5A5A5},
    // Too short: ignored, and no later file is tried.
    {"PkgInfoTooShort",
     "P.bundle",
     "Contents/",
     {{"Contents/PkgInfo", "APPL"}, {"PkgInfo", "FMWKroot"}},
     {{"CFBundlePackageType", "FMWK"}},
     Code("FMWK"),
     Code("?\??\?")},
    {"ContentsBeforeRoot",
     "P.bundle",
     "Contents/",
     {{"PkgInfo", "ROOTroot"}, {"Contents/PkgInfo", "CONTcont"}},
     {},
     Code("CONT"),
     Code("cont")},
    {"OldSupportFiles",
     "P.bundle",
     "Support Files/",
     {{"Support Files/PkgInfo", "OLDSold!"}},
     {},
     Code("OLDS"),
     Code("old!")},
    // Whatever the layout, a PkgInfo at the top is read too.
    {"FlatReadsRootPkgInfo",
     "P.app",
     "",
     {{"PkgInfo", "APPLKQZ1"}},
     {{"CFBundleSignature", "Flat"}},
     Code("APPL"),
     Code("KQZ1")},
    {"InfoKeys",
     "P.bundle",
     "Contents/",
     {},
     {{"CFBundlePackageType", "APPL"}, {"CFBundleSignature", "Kqz!"}},
     Code("APPL"),
     Code("Kqz!")},
    // Without codes, a folder that looks like a bundle is typed by its extension.
    {"InfoKeysWrongLength",
     "P.app",
     "Contents/",
     {},
     {{"CFBundlePackageType", "APP"}, {"CFBundleSignature", "KQZ12"}},
     Code("APPL"),
     Code("?\??\?")},
    {"DefaultsApp", "P.app", "Contents/", {}, {}, Code("APPL"), Code("?\??\?")},
    {"DefaultsDebug", "P.debug", "Contents/", {}, {}, Code("APPL"), Code("?\??\?")},
    {"DefaultsFramework",
     "P.framework",
     "Resources/",
     {},
     {{"CFBundleName", "P"}},
     Code("FMWK"),
     Code("?\??\?")},
    {"DefaultsBundle", "P.bundle", "Contents/", {}, {}, Code("BNDL"), Code("?\??\?")},
    {"ExtensionCaseCounts", "P.APP", "Contents/", {}, {}, Code("BNDL"), Code("?\??\?")},
    // A flat folder does not look like a bundle, unless a code says it is one.
    {"FlatDefaults", "P.app", "", {}, {}, Code("BNDL"), Code("?\??\?")},
    {"FlatWithOneKey", "P.app", "", {}, {{"CFBundleSignature", "Flat"}}, Code("APPL"), Code("Flat")},
    // A top-level Resources folder needs an info file with keys (or an executable).
    {"EmptyFrameworkInfo", "P.framework", "Resources/", {}, {}, Code("BNDL"), Code("?\??\?")},
};

class PackageInfoTest : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageInfoTest, ReadsBothCodes) {
  const PackageCase &c = GetParam();
  TempTree tree;
  const std::string root = std::string(c.folder) + "/";
  tree.Write(root + c.layoutRoot + "Info.plist", bundle_test::InfoPlist(c.info));
  for (const auto &[path, content] : c.pkgInfos) tree.Write(root + path, content);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path(c.folder)));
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
