// The sibling wrapper family (CFObjectKQZ and its subclasses), registered the
// way a sibling plug-in registers them: class records through the host's own
// registration path. CFObjectKQZ's constructor stamps the tag; its destructor
// releases the reference.
#include <CoreFoundation/CoreFoundation.h>

#include <vector>

#include "core.h"

namespace hostsim::detail {
namespace {

constexpr const char *kSubclasses[] = {
    "CFURLKQZ",
    "CFStringKQZ",
    "CFArrayKQZ",
    "CFDictionaryKQZ",
    "CFNumberKQZ",
    "CFBooleanKQZ",
    "CFBinaryDataKQZ",
    "CFCharacterSetKQZ",
    "CFSetKQZ",
    "CFBagKQZ",
    "CFUUIDKQZ",
    "CFTimeZoneKQZ",
    "CFDateKQZ",
    "CFAttributedStringKQZ",
    "CFErrorKQZ",
    "CTFontKQZ",
    "CTFontCollectionKQZ",
    "CTFrameKQZ",
    "CTFramesetterKQZ",
    "CTGlyphInfoKQZ",
    "CTLineKQZ",
    "CTParagraphStyleKQZ",
    "CTRunKQZ",
    "CTTypesetterKQZ",
    "CTRunDelegateKQZ",
};

CFObjectData *DataOf(REALobject object) {
  return WrapperDataOf(reinterpret_cast<ObjectHeader *>(object)->info);
}

void CFObjectConstructor(REALobject object) {
  ObjectInfo *info = reinterpret_cast<ObjectHeader *>(object)->info;
  TagStamp stamp;
  const std::string &cls = info->chain.back()->copy.name;
  for (const auto &[name, value] : info->core->config.tagStamps) {
    if (SameName(name, cls)) stamp = value;
  }
  if (stamp.stamps) DataOf(object)->tag = stamp.value;
}

void CFObjectDestructor(REALobject object) {
  CFObjectData *data = DataOf(object);
  if (data->ref) CFRelease(data->ref);
  data->ref = nullptr;
}

REALclassDefinition MakeClass(const char *name, const char *superName) {
  REALclassDefinition def{};
  def.version = 13;
  def.name = name;
  def.superName = superName;
  return def;
}

// The records live for the process, as a sibling plug-in's static tables do.
const std::vector<REALclassDefinition> &Family() {
  static const std::vector<REALclassDefinition> family = [] {
    std::vector<REALclassDefinition> defs;
    REALclassDefinition base = MakeClass("CFObjectKQZ", nullptr);
    base.dataSize = sizeof(CFObjectData);
    base.constructor = CFObjectConstructor;
    base.destructor = CFObjectDestructor;
    defs.push_back(base);
    for (const char *name : kSubclasses) defs.push_back(MakeClass(name, "CFObjectKQZ"));
    return defs;
  }();
  return family;
}

}  // namespace

void RegisterSiblingFamily(Core &core) {
  for (const REALclassDefinition &def : Family()) {
    auto present = core.config.siblingPresent.find(def.name);
    if (present != core.config.siblingPresent.end() && !present->second) continue;
    core.RegisterClass(&def, false, true);
  }
}

}  // namespace hostsim::detail
