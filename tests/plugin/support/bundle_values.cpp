// Makes one value of each type the typing table names. CoreText values come
// from the CoreText stand-in, found in the process or, where the executable
// does not link it, loaded privately (so the plug-in still cannot see it).
#include "support/bundle_values.h"

#include <CFStandIn/Testing.h>
#include <dlfcn.h>

#include <string>

namespace {

// Where to look the CoreText stand-in's functions up: the process itself
// (RTLD_DEFAULT, which is null) or a private handle; `found` says whether either has it.
struct CoreTextSource {
  void *handle = RTLD_DEFAULT;
  // Kept apart from the handle, because a null handle is a valid place to look here and cannot
  // stand for "not found".
  bool found = false;
};

// The lookup runs once, on first use, and later calls share its result. The handle is not closed,
// so function addresses taken from it stay valid until the process ends.
const CoreTextSource &CoreTextLibrary() {
  static const CoreTextSource source = [] {
    CoreTextSource s;
    if (dlsym(RTLD_DEFAULT, "CTStandInCreateInstance") != nullptr) {
      s.found = true;
      return s;
    }
    // Beside the plug-in's build tree: <build>/cf/libctstandin.so.
    std::string path = KQZ_PLUGIN_PATH;
    // Keeps the folder with its slash and replaces the file name: /b/plugin.so becomes
    // /b/cf/libctstandin.so. Without a slash, npos + 1 wraps to 0 and the path is the relative
    // cf/libctstandin.so.
    path = path.substr(0, path.find_last_of('/') + 1) + "cf/libctstandin.so";
    // RTLD_LOCAL keeps the library's symbols out of RTLD_DEFAULT lookups. RTLD_NOW makes an
    // unresolved function fail here, where it turns into a null handle, and not at a later call.
    s.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    s.found = s.handle != nullptr;
    return s;
  }();
  return source;
}

CFTypeRef CoreText(const char *typeIDFunction) {
  const CoreTextSource &library = CoreTextLibrary();
  if (!library.found) return nullptr;
  auto typeID = reinterpret_cast<CFTypeID (*)()>(dlsym(library.handle, typeIDFunction));
  auto create = reinterpret_cast<CFTypeRef (*)(CFTypeID)>(dlsym(library.handle, "CTStandInCreateInstance"));
  if (typeID == nullptr || create == nullptr) return nullptr;
  return create(typeID());
}

CFTypeRef MakeNumber() {
  const SInt32 value = 42;
  // The number copies the value during the call, so a local variable is enough.
  return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

CFTypeRef MakeData() {
  const UInt8 bytes[] = {1, 2, 3};
  // The bytes are copied as well; sizeof counts bytes, which for UInt8 is also the number of
  // elements.
  return CFDataCreate(nullptr, bytes, sizeof bytes);
}

}  // namespace

// Position and row number must agree, because CheckInfoValueRow uses the number as an index. The
// CFTypeRef casts give each lambda exactly the return type of the make pointer, without which it
// would not convert. Constants and the main bundle are retained instead of created, so that the
// caller can release each value alike. Rows 1 and 28 expect nil, row 29 the general CFObjectKQZ.
const std::vector<InfoValueCase> &InfoValueCases() {
  static const std::vector<InfoValueCase> cases = {
      {1, "CFNullGetTypeID", [] { return CFRetain(kCFNull); }, nullptr, false},
      {2, "CFURLGetTypeID",
       [] { return CFTypeRef(CFURLCreateWithString(nullptr, CFSTR("https://example.com/"), nullptr)); },
       "CFURLKQZ", false},
      {3, "CFDictionaryGetTypeID",
       [] {
         // An empty collection is enough, since the check compares class and reference and does
         // not look at the contents.
         return CFTypeRef(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
       },
       "CFDictionaryKQZ", false},
      {4, "CFStringGetTypeID",
       [] { return CFTypeRef(CFStringCreateWithCString(nullptr, "text", kCFStringEncodingUTF8)); },
       "CFStringKQZ", false},
      {5, "CFNumberGetTypeID", MakeNumber, "CFNumberKQZ", false},
      {6, "CFArrayGetTypeID",
       [] { return CFTypeRef(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks)); }, "CFArrayKQZ",
       false},
      {7, "CFBooleanGetTypeID", [] { return CFRetain(kCFBooleanTrue); }, "CFBooleanKQZ", false},
      {8, "CFDataGetTypeID", MakeData, "CFBinaryDataKQZ", false},
      {9, "CFCharacterSetGetTypeID",
       [] { return CFTypeRef(CFCharacterSetCreateWithCharactersInString(nullptr, CFSTR("abc"))); },
       "CFCharacterSetKQZ", false},
      {10, "CFBundleGetTypeID", [] { return CFRetain(CFBundleGetMainBundle()); }, "CFBundleKQZ", false},
      {11, "CFSetGetTypeID", [] { return CFTypeRef(CFSetCreate(nullptr, nullptr, 0, &kCFTypeSetCallBacks)); },
       "CFSetKQZ", false},
      {12, "CFBagGetTypeID", [] { return CFTypeRef(CFBagCreate(nullptr, nullptr, 0, &kCFTypeBagCallBacks)); },
       "CFBagKQZ", false},
      {13, "CFUUIDGetTypeID", [] { return CFTypeRef(CFUUIDCreate(nullptr)); }, "CFUUIDKQZ", false},
      {14, "CFTimeZoneGetTypeID",
       [] { return CFTypeRef(CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 3600)); }, "CFTimeZoneKQZ",
       false},
      {15, "CFDateGetTypeID", [] { return CFTypeRef(CFDateCreate(nullptr, 0)); }, "CFDateKQZ", false},
      {16, "CFAttributedStringGetTypeID",
       [] { return CFTypeRef(CFAttributedStringCreate(nullptr, CFSTR("x"), nullptr)); },
       "CFAttributedStringKQZ", false},
      {17, "CFErrorGetTypeID",
       [] { return CFTypeRef(CFErrorCreate(nullptr, kCFErrorDomainPOSIX, 1, nullptr)); }, "CFErrorKQZ",
       false},
      {18, "CTFontGetTypeID", [] { return CoreText("CTFontGetTypeID"); }, "CTFontKQZ", true},
      {19, "CTFontCollectionGetTypeID", [] { return CoreText("CTFontCollectionGetTypeID"); },
       "CTFontCollectionKQZ", true},
      {20, "CTFrameGetTypeID", [] { return CoreText("CTFrameGetTypeID"); }, "CTFrameKQZ", true},
      {21, "CTFramesetterGetTypeID", [] { return CoreText("CTFramesetterGetTypeID"); }, "CTFramesetterKQZ",
       true},
      {22, "CTGlyphInfoGetTypeID", [] { return CoreText("CTGlyphInfoGetTypeID"); }, "CTGlyphInfoKQZ", true},
      {23, "CTLineGetTypeID", [] { return CoreText("CTLineGetTypeID"); }, "CTLineKQZ", true},
      {24, "CTParagraphStyleGetTypeID", [] { return CoreText("CTParagraphStyleGetTypeID"); },
       "CTParagraphStyleKQZ", true},
      {25, "CTRunGetTypeID", [] { return CoreText("CTRunGetTypeID"); }, "CTRunKQZ", true},
      {26, "CTTypesetterGetTypeID", [] { return CoreText("CTTypesetterGetTypeID"); }, "CTTypesetterKQZ",
       true},
      {27, "CTRunDelegateGetTypeID", [] { return CoreText("CTRunDelegateGetTypeID"); }, "CTRunDelegateKQZ",
       true},
      {28, nullptr, CFStandInCreateRootTypeInstance, nullptr, false},
      {29, nullptr, CFStandInCreateExtraTypeInstance, "CFObjectKQZ", false},
  };
  return cases;
}

// The rows without a function stand at the end, so leaving them out shifts nothing: index i here
// is row i + 1, which the call-count check relies on.
std::vector<const char *> TypeIDFunctionsInRowOrder() {
  std::vector<const char *> names;
  for (const InfoValueCase &c : InfoValueCases()) {
    if (c.typeIDFunction != nullptr) names.push_back(c.typeIDFunction);
  }
  return names;
}

// googletest finds this overload by the argument's type and uses it to name the row in a failure
// message in place of a dump of its bytes.
void PrintTo(const InfoValueCase &c, std::ostream *os) {
  *os << "row " << c.row << " (" << (c.typeIDFunction ? c.typeIDFunction : "no function") << ")";
}

// Adds a retain and looks whether the count moved, then takes the retain back, so the object is
// left as it was. A count that goes from 1 to 2 belongs to an ordinary object; one that stays the
// same belongs to a constant. The object must not be null.
bool IsImmortal(CFTypeRef object) {
  const CFIndex count = CFGetRetainCount(object);
  CFRetain(object);
  const bool moved = CFGetRetainCount(object) != count;
  CFRelease(object);
  return !moved;
}
