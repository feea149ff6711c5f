// Answers of another type than the class a method promises: this binary is
// linked with the bundle functions below wrapped, so one of them can hand
// the plug-in a decoy in place of its own answer. Each promised class, for a
// Get (+0) and a Copy (+1) answer: nil, and the decoy's retains as before.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "hostsim/host.h"
#include "plugin/plugin_main.h"
#include "support/bundle_tree.h"

namespace {

// The function whose answer is replaced, and the object handed back instead
// (+1 for a Copy function: the wrap retains it as the real one would).
const char *gDecoyFor = nullptr;
// Holds the test's own reference, made by NewDecoy and released in TearDown.
CFTypeRef gDecoy = nullptr;
// Has to match the replaced function: true for a Copy, whose caller releases the answer, false for
// a Get.
bool gDecoyOwned = false;

// Passes the real answer through unless gDecoyFor names this function. The real function has
// already run by then, so a replaced Copy answer must be released here: the plug-in never sees it
// and could not do so.
template <typename Ref>
Ref DecoyOr(const char *function, Ref real) {
  if (gDecoyFor == nullptr || std::strcmp(gDecoyFor, function) != 0) return real;
  if (real != nullptr && gDecoyOwned) CFRelease(real);
  // The retain gives the caller a reference to release and leaves the test's own untouched. The
  // const_cast is needed because CFTypeRef is a pointer to const, which static_cast cannot turn
  // into a Ref to a non-const type.
  return static_cast<Ref>(const_cast<void *>(gDecoyOwned ? CFRetain(gDecoy) : gDecoy));
}

}  // namespace

// One wrapper per function: the real answer, or the decoy in its place.
#define KQZ_DECOY_WRAP(Result, name, params, args) \
  extern "C" Result __real_##name params;          \
  extern "C" Result __wrap_##name params { return DecoyOr<Result>(#name, __real_##name args); }

// Under the linker's wrap option, calls to a function land in its __wrap_ form and __real_ reaches
// the original. The parameters are written out twice, once as a declaration and once as the
// arguments to pass on, and both must follow the CoreFoundation signature.
KQZ_DECOY_WRAP(CFBundleRef, CFBundleGetMainBundle, (void), ())
KQZ_DECOY_WRAP(CFBundleRef, CFBundleGetBundleWithIdentifier, (CFStringRef id), (id))
KQZ_DECOY_WRAP(CFArrayRef, CFBundleGetAllBundles, (void), ())
KQZ_DECOY_WRAP(CFURLRef, CFBundleCopyBundleURL, (CFBundleRef b), (b))
KQZ_DECOY_WRAP(CFURLRef, CFBundleCopyResourceURL,
               (CFBundleRef b, CFStringRef n, CFStringRef t, CFStringRef d), (b, n, t, d))
KQZ_DECOY_WRAP(CFStringRef, CFBundleGetIdentifier, (CFBundleRef b), (b))
KQZ_DECOY_WRAP(CFStringRef, CFBundleGetDevelopmentRegion, (CFBundleRef b), (b))
KQZ_DECOY_WRAP(CFArrayRef, CFBundleCopyResourceURLsOfType, (CFBundleRef b, CFStringRef t, CFStringRef d),
               (b, t, d))
KQZ_DECOY_WRAP(CFDictionaryRef, CFBundleGetInfoDictionary, (CFBundleRef b), (b))
KQZ_DECOY_WRAP(CFDictionaryRef, CFBundleGetLocalInfoDictionary, (CFBundleRef b), (b))

namespace {

using hostsim::Arg;
using hostsim::Object;

// How the member is reached: as a global method, as a shared method of CFBundleKQZ, or on the
// bundle object the test makes.
enum class Caller { global, shared, method };

struct MismatchCase {
  const char *function;  // the wrapped CoreFoundation function
  bool owned;            // a Copy answer
  Caller caller;
  const char *member;
  std::vector<const char *> args;  // CFStringKQZ texts
  // A function and not a value, because CoreFoundation type IDs are obtained at run time.
  CFTypeID (*decoyType)(void);     // the decoy is of this other type
};

void PrintTo(const MismatchCase &c, std::ostream *os) { *os << c.function; }

// Returns a new object the caller owns: an empty array, an empty dictionary, or a number for any
// other type asked for. The test compares the type afterwards, so a type not handled here fails
// there.
CFTypeRef NewDecoy(CFTypeID type) {
  if (type == CFArrayGetTypeID()) return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  if (type == CFDictionaryGetTypeID())
    return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
  const int value = 7;
  return CFNumberCreate(nullptr, kCFNumberIntType, &value);
}

class ResultOfAnotherType : public ::testing::TestWithParam<MismatchCase> {
 protected:
  // Runs after an early ASSERT exit too, when the decoy may not exist yet; CFRelease must not be
  // given null.
  void TearDown() override {
    gDecoyFor = nullptr;
    if (gDecoy != nullptr) CFRelease(gDecoy);
    gDecoy = nullptr;
  }
};

// Calls the member twice with the same arguments, first for the real answer and then with the
// decoy in its place. The second call must succeed and give nil, and the closing audit must find
// nothing left over.
TEST_P(ResultOfAnotherType, GivesNilAndKeepsNothing) {
  const MismatchCase &c = GetParam();
  BundleTree tree;
  hostsim::Host host;
  // The entry point linked into this binary is used, since the wrapping is done at link time and
  // takes effect only here.
  hostsim::LoadResult loaded = host.loadEntry(REALPluginMain);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  Object bundle = host.callGlobal("CreateBundleKQZ", {host.newFolderItem(tree.path().string())}).object;
  ASSERT_TRUE(bundle);
  std::vector<Object> held;
  std::vector<Arg> args;
  for (const char *text : c.args) {
    // The identifier comes from the tree, which does not exist yet when the case table is built.
    const std::string value = text != nullptr ? text : tree.identifier();
    CFStringRef string = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
    // held keeps the wrappers alive across both calls; the reference from the Create call is
    // dropped right after wrapping.
    held.push_back(host.newWrapper("CFStringKQZ", string));
    CFRelease(string);
    args.push_back(held.back());
  }
  auto call = [&] {
    return c.caller == Caller::global   ? host.callGlobal(c.member, args)
           : c.caller == Caller::shared ? host.callShared("CFBundleKQZ", c.member, args)
                                        : host.callMethod(bundle, c.member, args);
  };
  // Without this check a member that gives nil for some other reason, such as a wrong argument,
  // would pass the test.
  ASSERT_TRUE(call().object) << "without a decoy the call answers";
  gDecoy = NewDecoy(c.decoyType());
  ASSERT_EQ(CFGetTypeID(gDecoy), c.decoyType());
  // Watching starts before the decoy can reach the plug-in, so a reference the plug-in keeps can
  // show in the audit.
  host.watch(gDecoy, "decoy");
  gDecoyFor = c.function;
  gDecoyOwned = c.owned;
  hostsim::CallResult result = call();
  // Switched off before the checks and the cleanup, so that later calls get real answers again.
  gDecoyFor = nullptr;
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_FALSE(result.object) << "a " << host.className(result.object.get()) << " holding the decoy";
  // The result, the arguments and the bundle all go before the audit; otherwise objects the test
  // itself still holds could count as left over.
  result = {};
  held.clear();
  bundle.reset();
  hostsim::Audit audit = host.audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

// Null in args stands for the tree's identifier.
INSTANTIATE_TEST_SUITE_P(
    EveryPromisedClass, ResultOfAnotherType,
    ::testing::Values(
        MismatchCase{"CFBundleGetMainBundle", false, Caller::shared, "MainBundle", {}, CFArrayGetTypeID},
        MismatchCase{"CFBundleGetBundleWithIdentifier",
                     false,
                     Caller::global,
                     "GetBundleWithIdentifierKQZ",
                     {nullptr},
                     CFDictionaryGetTypeID},
        MismatchCase{
            "CFBundleGetAllBundles", false, Caller::global, "GetAllBundlesKQZ", {}, CFDictionaryGetTypeID},
        MismatchCase{"CFBundleCopyResourceURLsOfType",
                     true,
                     Caller::method,
                     "ResourceURLsOfType",
                     {"txt", "Docs"},
                     CFDictionaryGetTypeID},
        MismatchCase{"CFBundleCopyBundleURL", true, Caller::method, "URL", {}, CFArrayGetTypeID},
        MismatchCase{"CFBundleCopyResourceURL",
                     true,
                     Caller::method,
                     "ResourceURL",
                     {"Guide", "txt", "Docs"},
                     CFNumberGetTypeID},
        MismatchCase{"CFBundleGetIdentifier", false, Caller::method, "Identifier", {}, CFArrayGetTypeID},
        MismatchCase{"CFBundleGetDevelopmentRegion",
                     false,
                     Caller::method,
                     "DevelopmentRegion",
                     {},
                     CFNumberGetTypeID},
        MismatchCase{
            "CFBundleGetInfoDictionary", false, Caller::method, "GetInfoDictionary", {}, CFArrayGetTypeID},
        MismatchCase{"CFBundleGetLocalInfoDictionary",
                     false,
                     Caller::method,
                     "GetLocalInfoDictionary",
                     {},
                     CFArrayGetTypeID}),
    [](const ::testing::TestParamInfo<MismatchCase> &info) { return std::string(info.param.function); });

}  // namespace
