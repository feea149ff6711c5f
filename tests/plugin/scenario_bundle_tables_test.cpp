// What the host receives of the bundle class, its global functions and the two
// class extensions, on a host that takes them one by one (no module copies).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bundle_host.h"

namespace {

using hostsim::HostConfig;
using hostsim::RegistrationKind;

// ExpectMembers compares rows by position, so the tables built from this type fix the order of
// registration as well as the text and flags.
struct Member {
  const char *declaration;
  uint32_t flags;
};

// A long declaration is split over several literals that are joined into one string, so a space at
// the end of a piece counts: "subDirName as " followed by "CFStringKQZ" gives "subDirName as
// CFStringKQZ". "Constructor" is the one row whose flags are not 4.
const std::vector<Member> kInstanceMethods = {
    {"Constructor", 0x84},
    {"URL as CFURLKQZ", 4},
    {"Identifier as CFStringKQZ", 4},
    {"Version as Integer", 4},
    {"DevelopmentRegion as CFStringKQZ", 4},
    {"ResourceDirectory as CFURLKQZ", 4},
    {"PrivateFrameworksDirectory as CFURLKQZ", 4},
    {"SharedFrameworksDirectory as CFURLKQZ", 4},
    {"SupportFilesDirectory as CFURLKQZ", 4},
    {"BuiltInPlugInsDirectory as CFURLKQZ", 4},
    {"ExecutableFile as CFURLKQZ", 4},
    {"SharedSupportURL as CFURLKQZ", 4},
    {"LocalizedString(key as CFStringKQZ) as CFStringKQZ", 4},
    {"LocalizedString(key as CFStringKQZ, value as CFStringKQZ) as CFStringKQZ", 4},
    {"LocalizedString(key as CFStringKQZ, value as CFStringKQZ, TableName as CFStringKQZ) as CFStringKQZ", 4},
    {"GetInfoDictionary as CFDictionaryKQZ", 4},
    {"GetLocalInfoDictionary as CFDictionaryKQZ", 4},
    {"GetValueForInfoDictionaryKey(key as CFStringKQZ) as CFObjectKQZ", 4},
    {"PackageMacCreator as string", 4},
    {"PackageMacType as string", 4},
    {"ResourceURLForLocalization(resourceName as CFStringKQZ, resourceType as CFStringKQZ, subDirName as "
     "CFStringKQZ, localizationName as CFStringKQZ) as CFURLKQZ",
     4},
    {"ResourceURLsOfTypeForLocalization(resourceType as CFStringKQZ, subDirName as CFStringKQZ, "
     "localizationName "
     "as CFStringKQZ) as CFArrayKQZ",
     4},
    {"ResourceURL(resourceName as CFStringKQZ, resourceType as CFStringKQZ, subDirName as CFStringKQZ) as "
     "CFURLKQZ",
     4},
    {"ResourceURLsOfType(resourceType as CFStringKQZ, subDirName as CFStringKQZ) as CFArrayKQZ", 4},
};

const std::vector<Member> kSharedMethods = {
    {"kCFBundleInfoDictionaryVersionKey as CFStringKQZ", 4},
    {"kCFBundleExecutableKey as CFStringKQZ", 4},
    {"kCFBundleIdentifierKey as CFStringKQZ", 4},
    {"kCFBundleVersionKey as CFStringKQZ", 4},
    {"kCFBundleDevelopmentRegionKey as CFStringKQZ", 4},
    {"kCFBundleNameKey as CFStringKQZ", 4},
    {"kCFBundleDisplayNameKey as CFStringKQZ", 4},
    {"MainBundle as CFBundleKQZ", 4},
};

const std::vector<Member> kGlobalFunctions = {
    {"kCFBundleKQZTypeID as integer", 4},
    {"CreateBundleKQZ(url as CFURLKQZ) as CFBundleKQZ", 4},
    {"CreateBundleKQZ(file as folderitem) as CFBundleKQZ", 4},
    {"GetBundleWithIdentifierKQZ(id as CFStringKQZ) as CFBundleKQZ", 4},
    {"GetAllBundlesKQZ as CFArrayKQZ", 4},
    {"CreateBundlesFromDirectoryKQZ(url as CFURLKQZ, type as CFStringKQZ) as CFArrayKQZ", 4},
};

// Beyond text and flags, each entry must carry a function, have no setter and no attributes, and
// have a declaration the host could parse, so text that matches but is malformed still fails.
void ExpectMembers(const std::vector<hostsim::MethodCopy> &got, const std::vector<Member> &want) {
  // Keeps the loop from reading past a shorter table. A fatal assertion leaves just this helper,
  // so the calling test carries on after a size mismatch.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].declaration, want[i].declaration) << "entry " << i;
    EXPECT_EQ(got[i].flags, want[i].flags) << want[i].declaration;
    EXPECT_NE(got[i].function, nullptr) << want[i].declaration;
    EXPECT_EQ(got[i].setterFunction, nullptr) << want[i].declaration;
    EXPECT_EQ(got[i].attributeCount, 0) << want[i].declaration;
    EXPECT_TRUE(got[i].parsed.ok) << want[i].declaration;
  }
}

class RegisteredInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test examines the
    // registrations of a plug-in that did not load.
    ASSERT_TRUE(host_.loaded().ok) << host_.loaded().error;
    EXPECT_TRUE(host_->registrationErrors().empty());
  }
  // Keeps the host's order within the one kind, which the index-based checks depend on. Records
  // are moved into the result, so each test asks once for its kind and works on what it got.
  std::vector<hostsim::Registration> ofKind(RegistrationKind kind) {
    std::vector<hostsim::Registration> found;
    for (hostsim::Registration &r : host_->registrations())
      if (r.kind == kind) found.push_back(std::move(r));
    return found;
  }
  BundleHost host_{HostConfig{}.withVersion(2012.5)};
};

TEST_F(RegisteredInterface, BundleClassRecord) {
  auto classes = ofKind(RegistrationKind::Class);
  ASSERT_EQ(classes.size(), 1u);
  const hostsim::ClassCopy &c = classes[0].cls;
  EXPECT_EQ(c.name, "CFBundleKQZ");
  EXPECT_EQ(c.superName, "CFObjectKQZ");
  EXPECT_EQ(c.dataSize, 0);
  EXPECT_EQ(c.flags, 4u);
  // The record's own constructor pointer is null although "Constructor" is a row of the method
  // table: the two are separate.
  EXPECT_EQ(c.constructor, nullptr);
  EXPECT_EQ(c.destructor, nullptr);
  EXPECT_EQ(c.propertyCount, 0);
  EXPECT_EQ(c.sharedPropertyCount, 0);
  ExpectMembers(c.methods, kInstanceMethods);
  ExpectMembers(c.sharedMethods, kSharedMethods);
}

TEST_F(RegisteredInterface, GlobalFunctionsInTableOrder) {
  std::vector<hostsim::MethodCopy> methods;
  // The filtered records live in a temporary that ends with the loop, so the methods are copied
  // out.
  for (const hostsim::Registration &r : ofKind(RegistrationKind::Method)) methods.push_back(r.method);
  ExpectMembers(methods, kGlobalFunctions);
}

TEST_F(RegisteredInterface, ClassExtensionsShareOneFunction) {
  auto extensions = ofKind(RegistrationKind::ClassExtension);
  ASSERT_EQ(extensions.size(), 2u);
  // Each flags value is expected twice, on the class record and on its single method: 0x200 for
  // Application, 8 for ConsoleApplication.
  const struct {
    const char *name;
    uint32_t flags;
  } want[] = {{"Application", 0x200}, {"ConsoleApplication", 8}};
  for (size_t i = 0; i < 2; ++i) {
    const hostsim::ClassCopy &c = extensions[i].cls;
    EXPECT_EQ(c.name, want[i].name);
    EXPECT_EQ(c.superName, "");
    EXPECT_EQ(c.flags, want[i].flags);
    ExpectMembers(c.methods, {{"MainBundleKQZ as CFBundleKQZ", want[i].flags}});
  }
  // A failure inside ExpectMembers does not end this test, so at(0) guards against an empty method
  // table by throwing. Equal pointers show that both extensions call one function.
  EXPECT_EQ(extensions[0].cls.methods.at(0).function, extensions[1].cls.methods.at(0).function);
}

}  // namespace
