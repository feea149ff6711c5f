// Typing of information-dictionary values and the query that returns them.
#include "bundle/value_typing.h"

#include "bundle/bundle_methods.h"
#include "bundle/method_skeleton.h"

namespace {

// The root type: never an ordinary object, handed back as nil.
constexpr CFTypeID kRootTypeID = 1;
constexpr const char kBaseClass[] = "CFObjectKQZ";

}  // namespace

// In the order the rows are tried; the CoreText rows come last, so their
// functions are asked only for a value no CoreFoundation row matched.
const ValueTypeRow kValueTypeRows[kValueTypeRowCount] = {
    {CFNullGetTypeID, nullptr},
    {CFURLGetTypeID, "CFURLKQZ"},
    {CFDictionaryGetTypeID, "CFDictionaryKQZ"},
    {CFStringGetTypeID, "CFStringKQZ"},
    {CFNumberGetTypeID, "CFNumberKQZ"},
    {CFArrayGetTypeID, "CFArrayKQZ"},
    {CFBooleanGetTypeID, "CFBooleanKQZ"},
    {CFDataGetTypeID, "CFBinaryDataKQZ"},
    {CFCharacterSetGetTypeID, "CFCharacterSetKQZ"},
    {CFBundleGetTypeID, "CFBundleKQZ"},
    {CFSetGetTypeID, "CFSetKQZ"},
    {CFBagGetTypeID, "CFBagKQZ"},
    {CFUUIDGetTypeID, "CFUUIDKQZ"},
    {CFTimeZoneGetTypeID, "CFTimeZoneKQZ"},
    {CFDateGetTypeID, "CFDateKQZ"},
    {CFAttributedStringGetTypeID, "CFAttributedStringKQZ"},
    {CFErrorGetTypeID, "CFErrorKQZ"},
    {CTFontGetTypeID, "CTFontKQZ"},
    {CTFontCollectionGetTypeID, "CTFontCollectionKQZ"},
    {CTFrameGetTypeID, "CTFrameKQZ"},
    {CTFramesetterGetTypeID, "CTFramesetterKQZ"},
    {CTGlyphInfoGetTypeID, "CTGlyphInfoKQZ"},
    {CTLineGetTypeID, "CTLineKQZ"},
    {CTParagraphStyleGetTypeID, "CTParagraphStyleKQZ"},
    {CTRunGetTypeID, "CTRunKQZ"},
    {CTTypesetterGetTypeID, "CTTypesetterKQZ"},
    {CTRunDelegateGetTypeID, "CTRunDelegateKQZ"},
};

const char *InfoValueClassName(CFTypeID typeID) {
  for (const ValueTypeRow &row : kValueTypeRows) {
    // A weakly linked framework that is absent: its row is passed over.
    if (row.typeID == nullptr) continue;
    if (row.typeID() == typeID) return row.className;
  }
  if (typeID == kRootTypeID) return nullptr;
  return kBaseClass;
}

REALobject GetValueForInfoDictionaryKey(REALobject self, REALobject key) noexcept {
  return ForHost([&]() -> REALobject {
    auto bundle = GetCFObjectRefAs<CFBundleRef>(self);
    auto keyString = GetCFObjectRefAs<CFStringRef>(key);
    // Unlike the other queries, the key is required: NULL never goes to CoreFoundation.
    if (bundle == nullptr || keyString == nullptr) return nullptr;
    CFTypeRef infoValue = CFBundleGetValueForInfoDictionaryKey(bundle, keyString);
    if (infoValue == nullptr) return nullptr;
    // The bundle owns the value (+0): the wrapper's retain, taken before the
    // type is read, as WrapResult does, for threads that share the value.
    OwnedCF<CFTypeRef> held(CFRetain(infoValue));
    const char *className = InfoValueClassName(CFGetTypeID(infoValue));
    if (className == nullptr) return nullptr;
    return AdoptInCFObjectWrapper(className, held);
  });
}
