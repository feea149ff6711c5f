// Objects: layout of the class chain's data, constructor and destructor order,
// lock counts and their hand-over to host code, the sibling family's tag stamp,
// and FolderItem paths.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "probe_fixture.h"

namespace {

using hostsim::HostConfig;

// Creates objects through the host and checks their life from construction to destruction: event
// order, lock counts, tags, the references that wrappers hold, and the strings behind their
// properties. The tests on the probe fixture call Load before using the host, while the plain ones
// work on a bare Host with its built-in classes. An object is held by an owning handle, and
// resetting it or leaving its scope gives the lock back. After that, the counts of live objects or
// strings, or the audit, show whether anything was left over.
TEST_F(ProbeTest, ConstructorsRunBaseFirstAndDestructorsDerivedFirst) {
  Load();
  hostsim::Object probe = host->newObject("ProbeKQZ");
  ASSERT_TRUE(probe);
  EXPECT_EQ(host->lockCount(probe.get()), 1);
  EXPECT_EQ(host->pluginLocks(probe.get()), 0);
  // Reading the events also clears them, which is why the second read below shows nothing but the
  // destructors. The registered Constructor method runs after both data constructors.
  EXPECT_EQ(host->callShared("ProbeKQZ", "Events").string.utf8(), "base+,probe+,Constructor");
  probe.reset();
  EXPECT_EQ(host->callShared("ProbeKQZ", "Events").string.utf8(), "probe-,base-");
  EXPECT_EQ(host->liveObjectCount(), 0u);
}

TEST_F(ProbeTest, WrapperDataSits48BytesPastTheHandleAndCarriesTheTag) {
  Load();
  hostsim::Object probe = host->newObject("ProbeKQZ");
  // The tag is read twice, here by the plug-in's own method and below by the host. Equal values
  // show that both sides find the wrapper data in the same place.
  EXPECT_EQ(Integer(host->callMethod(probe, "Tag")), static_cast<int64_t>(hostsim::kCFObjectTag));
  EXPECT_EQ(host->cfTag(probe.get()), hostsim::kCFObjectTag);
  EXPECT_EQ(host->cfRef(probe.get()), nullptr);
  EXPECT_TRUE(host->isA(probe.get(), "CFObjectKQZ"));
}

struct TagCase {
  HostConfig config;
  const char *className;
  uint64_t tag;
};

class TagStamp : public ProbeTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TagStamp, FollowsTheConfiguration) {
  Load(GetParam().config);
  hostsim::Object o = host->newObject(GetParam().className);
  ASSERT_TRUE(o);
  EXPECT_EQ(host->cfTag(o.get()), GetParam().tag);
}

// The setting goes by class: with the stamp off for CFURLKQZ, a CFStringKQZ still gets the usual
// tag. Switched off, the tag reads 0, and a third argument replaces the value. The last row shows
// that it works for a class the plug-in registers as well.
INSTANTIATE_TEST_SUITE_P(Configs, TagStamp,
                         ::testing::Values(TagCase{HostConfig{}, "CFURLKQZ", hostsim::kCFObjectTag},
                                           TagCase{HostConfig{}.stampTag("CFURLKQZ", false), "CFURLKQZ", 0},
                                           TagCase{HostConfig{}.stampTag("CFURLKQZ", true, 0x152424346ULL),
                                                   "CFURLKQZ", 0x152424346ULL},
                                           TagCase{HostConfig{}.stampTag("CFURLKQZ", false), "CFStringKQZ",
                                                   hostsim::kCFObjectTag},
                                           TagCase{HostConfig{}.stampTag("ProbeKQZ", false), "ProbeKQZ", 0}));

// A wrapper made for host code holds one retain of its reference until the
// base class's destructor gives it back; a class that is no wrapper gives nil.
struct WrapperCase {
  const char *label;
  HostConfig config;
  const char *className;
  bool withRef;
  bool made;
};

class NewWrapper : public ProbeTest, public ::testing::WithParamInterface<WrapperCase> {};

TEST_P(NewWrapper, HoldsOneRetainForItsLifetime) {
  const WrapperCase &c = GetParam();
  Load(c.config);
  CFStringRef ref = CFStringCreateWithCString(nullptr, "held", kCFStringEncodingUTF8);
  // Later counts are compared with this one, so the test does not depend on the absolute retain
  // count of a new string.
  const CFIndex before = CFGetRetainCount(ref);
  {
    // Lives in an inner scope so that its destructor has run before the retain count is checked
    // again.
    hostsim::Object wrapper = host->newWrapper(c.className, c.withRef ? ref : nullptr);
    ASSERT_EQ(static_cast<bool>(wrapper), c.made);
    if (c.made) {
      EXPECT_EQ(host->className(wrapper.get()), c.className);
      EXPECT_EQ(host->cfRef(wrapper.get()), c.withRef ? static_cast<const void *>(ref) : nullptr);
      EXPECT_EQ(host->pluginLocks(wrapper.get()), 0);
    }
    // One more retain than before just when a wrapper was made and given the reference. The Empty
    // row and the two refused classes leave the count unchanged.
    EXPECT_EQ(CFGetRetainCount(ref), before + (c.made && c.withRef ? 1 : 0));
  }
  EXPECT_EQ(CFGetRetainCount(ref), before);
  EXPECT_EQ(host->liveObjectCount(), 0u);
  // A refused class gives an empty object and is not recorded as a fault.
  EXPECT_TRUE(host->faults().empty());
  CFRelease(ref);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, NewWrapper,
    ::testing::Values(WrapperCase{"String", HostConfig{}, "CFStringKQZ", true, true},
                      WrapperCase{"Empty", HostConfig{}, "CFStringKQZ", false, true},
                      WrapperCase{"Base", HostConfig{}, "CFObjectKQZ", true, true},
                      WrapperCase{"NotAWrapper", HostConfig{}, "FolderItem", true, false},
                      WrapperCase{"Unregistered", HostConfig{}.withoutSibling("CFURLKQZ"), "CFURLKQZ", true,
                                  false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ProbeTest, NewInstanceLockPassesToHostCodeWithTheResult) {
  Load();
  hostsim::CallResult made = host->callGlobal("ProbeMake", {Text("CFArrayKQZ")});
  ASSERT_TRUE(made.ok()) << made.error;
  ASSERT_TRUE(made.object);
  EXPECT_EQ(host->className(made.object.get()), "CFArrayKQZ");
  // A single lock, with none on the plug-in's account, means the new instance's lock was handed
  // over rather than doubled. The one reset below is therefore enough to destroy the object.
  EXPECT_EQ(host->lockCount(made.object.get()), 1);
  EXPECT_EQ(host->pluginLocks(made.object.get()), 0);
  // Kept as a mere value for asking isLive; after the reset the object is gone and the handle must
  // not be used for anything else.
  REALobject handle = made.object.get();
  made.object.reset();
  EXPECT_FALSE(host->isLive(handle));
  EXPECT_TRUE(host->audit().clean()) << host->audit().text();
}

TEST_F(ProbeTest, AbsentSiblingClassGivesNoInstance) {
  Load(HostConfig{}.withoutSibling("CFURLKQZ"));
  EXPECT_FALSE(host->findClass("CFURLKQZ"));
  EXPECT_TRUE(host->findClass("CFStringKQZ"));
  hostsim::CallResult made = host->callGlobal("ProbeMake", {Text("CFURLKQZ")});
  // The call itself succeeds although the class is absent; what shows the absence is the empty
  // object.
  EXPECT_TRUE(made.ok()) << made.error;
  EXPECT_FALSE(made.object);
}

TEST(Siblings, TheWholeFamilyIsRegistered) {
  hostsim::Host host;
  std::vector<hostsim::ClassCopy> family = host.siblingClasses();
  // The base class CFObjectKQZ plus 25 classes derived directly from it. The base must come first,
  // since the loop below starts at index 1.
  ASSERT_EQ(family.size(), 26u);
  EXPECT_EQ(family.front().name, "CFObjectKQZ");
  EXPECT_EQ(family.front().dataSize, 24);
  for (size_t i = 1; i < family.size(); ++i) EXPECT_EQ(family[i].superName, "CFObjectKQZ") << family[i].name;
  // The family comes with the host and does not appear among the registrations, which stay empty
  // until a plug-in loads.
  EXPECT_TRUE(host.registrations().empty());
}

struct PathCase {
  std::string path;
  std::string nativePath;
  std::string urlPath;
};

class FolderItemPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(FolderItemPaths, AreAbsoluteAndEscaped) {
  hostsim::Host host;
  hostsim::Object item = host.newFolderItem(GetParam().path);
  EXPECT_EQ(host.stringProperty(item.get(), "NativePath"), GetParam().nativePath);
  EXPECT_EQ(host.stringProperty(item.get(), "URLPath"), GetParam().urlPath);
  // Reading the two properties must leave no string alive, even while the item itself still
  // exists.
  EXPECT_EQ(host.liveStringCount(), 0u);
}

TEST(HostClassObjects, ADestroyedObjectGivesUpTheStringsOfItsProperties) {
  hostsim::Host host;
  {
    hostsim::Object exception = host.newObject("OutOfBoundsException");
    ASSERT_TRUE(host.setStringProperty(exception.get(), "Message", "index 3"));
    EXPECT_EQ(host.stringProperty(exception.get(), "Message"), "index 3");
    // The one live string is the stored message; reading it back has not added another.
    EXPECT_EQ(host.liveStringCount(), 1u);
  }
  EXPECT_EQ(host.liveStringCount(), 0u);
}

// The name has a blank and a non-ASCII letter to give the escaping something to do. An existing
// directory is no error for create_directories, so the table can call this twice.
std::string MakeDirectory() {
  std::string dir = testing::TempDir() + "hostsim dir \xC3\xA4";
  std::filesystem::create_directories(dir);
  return dir;
}

// Escapes just the part added by MakeDirectory, with "ä" as its two UTF-8 bytes; the temp folder's
// own path is taken as it is. The final slash is expected because the directory exists.
std::string EscapedTempDir() {
  std::string dir = testing::TempDir();
  return "file://" + dir + "hostsim%20dir%20%C3%A4/";
}

// "#", "?" and "%" have to be escaped, as they would otherwise be read as URL syntax. The percent
// sign becomes %25, so decoding gives back the original path. The native path stays unescaped and
// has no slash added for a directory.
INSTANTIATE_TEST_SUITE_P(
    Paths, FolderItemPaths,
    ::testing::Values(PathCase{"/no/such/file.txt", "/no/such/file.txt", "file:///no/such/file.txt"},
                      PathCase{"/no/such/a#b?c%d", "/no/such/a#b?c%d", "file:///no/such/a%23b%3Fc%25d"},
                      PathCase{MakeDirectory(), MakeDirectory(), EscapedTempDir()},
                      PathCase{"/", "/", "file:///"}));

}  // namespace
