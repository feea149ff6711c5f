// The CoreText stand-in: its ten object types, registered with the
// CoreFoundation stand-in's runtime, and one way to make an instance of each.
#include <CFStandIn/CoreTextTesting.h>
#include <CoreText/CoreText.h>

#include "runtime/runtime.h"

namespace {

enum TextType {
  kFont,
  kFontCollection,
  kFrame,
  kFramesetter,
  kGlyphInfo,
  kLine,
  kParagraphStyle,
  kRun,
  kTypesetter,
  kRunDelegate,
  kTextTypeCount
};

constexpr const char *kTypeNames[kTextTypeCount] = {
    "CTFont", "CTFontCollection", "CTFrame", "CTFramesetter", "CTGlyphInfo",
    "CTLine", "CTParagraphStyle", "CTRun",   "CTTypesetter",  "CTRunDelegate"};

// Registered together on first use, so the ten identifiers are consecutive.
struct TextTypeIDs {
  CFTypeID ids[kTextTypeCount];
  TextTypeIDs() {
    for (int i = 0; i < kTextTypeCount; ++i) ids[i] = cfstandin::RegisterType(kTypeNames[i]);
  }
};

CFTypeID TypeIDOf(TextType type) {
  static const TextTypeIDs registered;
  return registered.ids[type];
}

// A CoreText object carries no state here: only its type matters to callers.
class TextObject final : public cfstandin::Object {
 public:
  explicit TextObject(CFTypeID typeID) : Object(typeID) {}
};

}  // namespace

extern "C" {

CFTypeID CTFontGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kFont);
}
CFTypeID CTFontCollectionGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kFontCollection);
}
CFTypeID CTFrameGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kFrame);
}
CFTypeID CTFramesetterGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kFramesetter);
}
CFTypeID CTGlyphInfoGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kGlyphInfo);
}
CFTypeID CTLineGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kLine);
}
CFTypeID CTParagraphStyleGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kParagraphStyle);
}
CFTypeID CTRunGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kRun);
}
CFTypeID CTTypesetterGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kTypesetter);
}
CFTypeID CTRunDelegateGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return TypeIDOf(kRunDelegate);
}

CFTypeRef CTStandInCreateInstance(CFTypeID typeID) {
  for (int i = 0; i < kTextTypeCount; ++i) {
    if (TypeIDOf(TextType(i)) == typeID) return cfstandin::ToRef(new TextObject(typeID));
  }
  return nullptr;
}

}  // extern "C"
