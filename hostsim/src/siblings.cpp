// The sibling wrapper family (CFObjectKQZ and its subclasses), registered the
// way a sibling plug-in registers them: class records through the host's own
// registration path. CFObjectKQZ's constructor stamps the tag; its destructor
// releases the reference. An instance configured without the right tag stands
// for what a real host may hand over under a wrapper's name: another class's
// data, which the plug-in must leave alone once the tag test fails.
#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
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

// The words of another class's data, where a wrapper keeps its reference and reserved word.
constexpr uint64_t kForeignWord = 0x464F524549474E21;  // "FOREIGN!"

ObjectInfo *InfoOf(REALobject object) { return reinterpret_cast<ObjectHeader *>(object)->info; }

CFObjectData *DataOf(REALobject object) { return WrapperDataOf(InfoOf(object)); }

TagStamp StampOf(const ObjectInfo *info) {
  TagStamp stamp;
  const std::string &cls = info->chain.back()->copy.name;
  for (const auto &[name, value] : info->core->config.tagStamps) {
    if (SameName(name, cls)) stamp = value;
  }
  return stamp;
}

bool IsForeign(const TagStamp &stamp) { return !stamp.stamps || stamp.value != kCFObjectTag; }

// The data of an instance that is not a wrapper, as its constructor leaves it.
CFObjectData ForeignData(const TagStamp &stamp) {
  return {reinterpret_cast<const void *>(static_cast<uintptr_t>(kForeignWord)), kForeignWord,
          stamp.stamps ? stamp.value : 0};
}

void CFObjectConstructor(REALobject object) {
  const TagStamp stamp = StampOf(InfoOf(object));
  if (IsForeign(stamp)) {
    *DataOf(object) = ForeignData(stamp);
    return;
  }
  DataOf(object)->tag = stamp.value;
}

void CFObjectDestructor(REALobject object) {
  ObjectInfo *info = InfoOf(object);
  CFObjectData *data = DataOf(object);
  const TagStamp stamp = StampOf(info);
  if (IsForeign(stamp)) {
    // Not a reference to release: only changed data can be seen.
    const CFObjectData expected = ForeignData(stamp);
    if (data->ref != expected.ref || data->reserved != expected.reserved || data->tag != expected.tag)
      info->core->Fault("the plug-in wrote into the data of " + info->chain.back()->copy.name +
                        ", an instance without the wrapper tag");
    return;
  }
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
    core.registry.RegisterClass(&def, false, true);
  }
}

}  // namespace hostsim::detail
