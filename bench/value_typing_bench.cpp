// GetValueForInfoDictionaryKey for a value of each row of the typing table,
// against the same look-up and type-identifier calls made by hand: the cost
// of a row should exceed the one before it by one identifier call only.
#include <CFStandIn/CoreTextTesting.h>
#include <CFStandIn/Testing.h>
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_host.h"
#include "bench/bundle_tree.h"
#include "bundle/bundle_methods.h"

namespace {

using TypeIDFunction = CFTypeID (*)();

// Each maker hands back a reference its caller owns. Shared constants such as kCFBooleanTrue and
// kCFNull are retained first, so ValueBundle can release every result in the same way.
CFTypeRef MakeURL() { return benchtree::CopyDirectoryURL("/tmp"); }
CFTypeRef MakeDictionary() {
  return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}
CFTypeRef MakeString() { return CFStringCreateWithCString(nullptr, "value", kCFStringEncodingUTF8); }
CFTypeRef MakeNumber() {
  int value = 42;
  return CFNumberCreate(nullptr, kCFNumberIntType, &value);
}
CFTypeRef MakeArray() { return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks); }
CFTypeRef MakeBoolean() { return CFRetain(kCFBooleanTrue); }
CFTypeRef MakeNull() { return CFRetain(kCFNull); }
CFTypeRef MakeData() { return CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>("data"), 4); }
CFTypeRef MakeCharacterSet() { return CFRetain(CFCharacterSetGetPredefined(kCFCharacterSetLetter)); }
// Not the bundle that holds the value: a bundle in its own dictionary would never go.
CFTypeRef MakeBundle() {
  CFURLRef url = benchtree::CopyDirectoryURL(benchtree::BundleFolder(1) + "/B0.bundle");
  CFTypeRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  return bundle;
}
CFTypeRef MakeSet() { return CFSetCreate(nullptr, nullptr, 0, &kCFTypeSetCallBacks); }
CFTypeRef MakeBag() { return CFBagCreate(nullptr, nullptr, 0, &kCFTypeBagCallBacks); }
CFTypeRef MakeUUID() { return CFUUIDCreate(nullptr); }
CFTypeRef MakeTimeZone() { return CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 3600); }
CFTypeRef MakeDate() { return CFDateCreate(nullptr, 0); }
CFTypeRef MakeAttributedString() { return CFAttributedStringCreate(nullptr, CFSTR("text"), nullptr); }
CFTypeRef MakeError() { return CFErrorCreate(nullptr, kCFErrorDomainPOSIX, 2, nullptr); }
// The type function is a template argument, so each instantiation is a plain function without
// parameters and fits Row::make.
template <TypeIDFunction typeID>
CFTypeRef MakeCoreText() {
  return CTStandInCreateInstance(typeID());
}

// One type of the table: how it is recognised, how a sample value is made, and the class its
// wrapper must have.
struct Row {
  TypeIDFunction typeID;  // null: the two rows without a function
  // The result belongs to the caller, who releases it.
  CFTypeRef (*make)();
  const char *className;  // null: the method returns nil
};

// In the order the plug-in tests them.
const Row kRows[] = {
    {&CFNullGetTypeID, &MakeNull, nullptr},
    {&CFURLGetTypeID, &MakeURL, "CFURLKQZ"},
    {&CFDictionaryGetTypeID, &MakeDictionary, "CFDictionaryKQZ"},
    {&CFStringGetTypeID, &MakeString, "CFStringKQZ"},
    {&CFNumberGetTypeID, &MakeNumber, "CFNumberKQZ"},
    {&CFArrayGetTypeID, &MakeArray, "CFArrayKQZ"},
    {&CFBooleanGetTypeID, &MakeBoolean, "CFBooleanKQZ"},
    {&CFDataGetTypeID, &MakeData, "CFBinaryDataKQZ"},
    {&CFCharacterSetGetTypeID, &MakeCharacterSet, "CFCharacterSetKQZ"},
    {&CFBundleGetTypeID, &MakeBundle, "CFBundleKQZ"},
    {&CFSetGetTypeID, &MakeSet, "CFSetKQZ"},
    {&CFBagGetTypeID, &MakeBag, "CFBagKQZ"},
    {&CFUUIDGetTypeID, &MakeUUID, "CFUUIDKQZ"},
    {&CFTimeZoneGetTypeID, &MakeTimeZone, "CFTimeZoneKQZ"},
    {&CFDateGetTypeID, &MakeDate, "CFDateKQZ"},
    {&CFAttributedStringGetTypeID, &MakeAttributedString, "CFAttributedStringKQZ"},
    {&CFErrorGetTypeID, &MakeError, "CFErrorKQZ"},
    {&CTFontGetTypeID, &MakeCoreText<&CTFontGetTypeID>, "CTFontKQZ"},
    {&CTFontCollectionGetTypeID, &MakeCoreText<&CTFontCollectionGetTypeID>, "CTFontCollectionKQZ"},
    {&CTFrameGetTypeID, &MakeCoreText<&CTFrameGetTypeID>, "CTFrameKQZ"},
    {&CTFramesetterGetTypeID, &MakeCoreText<&CTFramesetterGetTypeID>, "CTFramesetterKQZ"},
    {&CTGlyphInfoGetTypeID, &MakeCoreText<&CTGlyphInfoGetTypeID>, "CTGlyphInfoKQZ"},
    {&CTLineGetTypeID, &MakeCoreText<&CTLineGetTypeID>, "CTLineKQZ"},
    {&CTParagraphStyleGetTypeID, &MakeCoreText<&CTParagraphStyleGetTypeID>, "CTParagraphStyleKQZ"},
    {&CTRunGetTypeID, &MakeCoreText<&CTRunGetTypeID>, "CTRunKQZ"},
    {&CTTypesetterGetTypeID, &MakeCoreText<&CTTypesetterGetTypeID>, "CTTypesetterKQZ"},
    {&CTRunDelegateGetTypeID, &MakeCoreText<&CTRunDelegateGetTypeID>, "CTRunDelegateKQZ"},
    {nullptr, &CFStandInCreateRootTypeInstance, nullptr},
    {nullptr, &CFStandInCreateExtraTypeInstance, "CFObjectKQZ"},
};
// Taken from the table itself, so an added row is benchmarked without another edit. The table now
// has 29 rows.
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// A bundle whose info dictionary holds a value of one row under one key,
// for as long as the benchmark runs.
class ValueBundle {
 public:
  explicit ValueBundle(const Row &row) {
    CFURLRef url = benchtree::CopyDirectoryURL(benchtree::SingleBundlePath());
    bundle_ = CFBundleCreate(nullptr, url);
    CFRelease(url);
    // The maker's reference is given up as soon as the value is set. From then on the value lives
    // through the bundle's info dictionary.
    CFTypeRef value = row.make();
    CFStandInBundleSetInfoValue(bundle_, key(), value);
    // CFRelease must not be called with null, which a maker returns when its create call fails.
    if (value != nullptr) CFRelease(value);
    bundleObject_ = benchhost::NewWrapper(bundle_);
    keyObject_ = benchhost::NewWrapper(key());
  }
  // The value goes out of the info dictionary before the bundle is released. CFBundleCreate can
  // hand out the same instance again for one URL, so a value left behind could turn up in the next
  // holder.
  ~ValueBundle() {
    CFStandInBundleSetInfoValue(bundle_, key(), nullptr);
    benchhost::Unlock(keyObject_);
    benchhost::Unlock(bundleObject_);
    CFRelease(bundle_);
  }
  // A copy would unlock the same two wrappers and release the same bundle a second time.
  ValueBundle(const ValueBundle &) = delete;
  ValueBundle &operator=(const ValueBundle &) = delete;

  // The constructor, the destructor and the look-up by hand must agree on this key. A CFSTR
  // constant is not released.
  static CFStringRef key() { return CFSTR("KQZBenchValue"); }
  CFBundleRef bundle() const { return bundle_; }
  REALobject bundleObject() const { return bundleObject_; }
  REALobject keyObject() const { return keyObject_; }

 private:
  CFBundleRef bundle_;
  REALobject bundleObject_;
  REALobject keyObject_;
};

// When either side is null, the two agree only if both are, which also keeps null away from
// strcmp. A row without a class name therefore fails as soon as an object comes back.
bool SameClass(const char *wanted, REALobject object) {
  if (wanted == nullptr || object == nullptr) return wanted == nullptr && object == nullptr;
  return std::strcmp(wanted, benchhost::ClassOf(object)) == 0;
}

// Argument: the row (1-based) whose type the value has.
void BM_ValueTyping_Plugin(benchmark::State &state) {
  // The host is installed before the holder, whose constructor already asks benchhost for
  // wrappers.
  benchhost::Install(2020.0);
  // Argument 1 picks kRows[0], the CFNull row, and argument 29 the last one.
  const Row &row = kRows[state.range(0) - 1];
  const ValueBundle holder(row);
  for (auto _ : state) {
    REALobject value = GetValueForInfoDictionaryKey(holder.bundleObject(), holder.keyObject());
    // Nil is the expected answer for rows 1 and 28, the two without a class name.
    if (!SameClass(row.className, value)) {
      state.SkipWithError("the value came back in another class");
      benchhost::Unlock(value);
      break;
    }
    // Each pass gives back its own result, so objects do not pile up over the iterations.
    benchhost::Unlock(value);
  }
}

// By hand: the look-up, the type identifier, the identifier functions of the
// rows up to this one, and a wrapper when the row makes one.
void BM_ValueTyping_ByHand(benchmark::State &state) {
  benchhost::Install(2020.0);
  const int rowNumber = static_cast<int>(state.range(0));
  const Row &row = kRows[rowNumber - 1];
  const ValueBundle holder(row);
  for (auto _ : state) {
    // The look-up follows the Get rule: the value stays the bundle's and is not released here.
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(holder.bundle(), ValueBundle::key());
    const CFTypeID typeID = CFGetTypeID(value);
    int matched = 0;
    // The search stops at the first match, so its length follows the row: a URL (row 2) takes two
    // identifier calls, a number (row 5) five. Rows 28 and 29 have no function of their own to
    // match, so the loop goes on through the other 27 and matched stays 0.
    for (int i = 0; i < kRowCount && matched == 0; ++i)
      if (kRows[i].typeID != nullptr && kRows[i].typeID() == typeID) matched = i + 1;
    // Without a visible use of the result the compiler could drop the whole search from the
    // timing.
    benchmark::DoNotOptimize(matched);
    // Nothing is wrapped for a row whose method returns nil, so the pass ends with the type test.
    if (row.className == nullptr) continue;
    REALobject object = benchhost::NewWrapper(value);
    benchmark::DoNotOptimize(object);
    benchhost::Unlock(object);
  }
}

// Arguments start at 1 because the benchmarks subtract 1 to index kRows. An argument of 0 would
// read before the table.
void EveryRow(benchmark::internal::Benchmark *benchmark) {
  for (int row = 1; row <= kRowCount; ++row) benchmark->Arg(row);
}

}  // namespace

// Both benchmarks get the same arguments, so equal numbers in the two result names stand for the
// same row.
BENCHMARK(BM_ValueTyping_Plugin)->Apply(EveryRow);
BENCHMARK(BM_ValueTyping_ByHand)->Apply(EveryRow);
