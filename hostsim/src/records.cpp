// Copies of received definition records, and the process-wide keep-alive list
// that leaves every received record reachable (a host never releases them).
#include <mutex>
#include <vector>

#include "core.h"

namespace hostsim {

// Turns raw definition records into copies that own their strings and lists, so later checks need
// not follow the plug-in's pointers. Copying judges little: counts are kept as received even when
// a list is skipped, and null strings become empty ones, with a flag where the difference is kept.
// Finding errors is left mainly to the registry.
const char *KindName(RegistrationKind kind) {
  switch (kind) {
    case RegistrationKind::PluginVersion:
      return "pluginVersion";
    case RegistrationKind::Class:
      return "class";
    case RegistrationKind::ClassExtension:
      return "classExtension";
    case RegistrationKind::Module:
      return "module";
    case RegistrationKind::Method:
      return "method";
  }
  return "?";
}

namespace detail {
namespace {

// Lists longer than this are taken for garbage, not copied.
constexpr int64_t kMaxListLength = 100000;

std::vector<AttributeCopy> CopyAttributes(const REALattribute *attributes, int32_t count) {
  std::vector<AttributeCopy> out;
  // A bad count gives an empty list without an error. The callers store the count separately, so a
  // count of -1 remains visible beside zero attributes.
  if (!attributes || count <= 0 || count > kMaxListLength) return out;
  for (int32_t i = 0; i < count; ++i) {
    AttributeCopy a;
    a.nameIsNull = attributes[i].name == nullptr;
    a.valueIsNull = attributes[i].value == nullptr;
    if (!a.nameIsNull) a.name = attributes[i].name;
    if (!a.valueIsNull) a.value = attributes[i].value;
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace

void KeepForever(const void *pointer) {
  static std::mutex mutex;
  static auto *kept = new std::vector<const void *>();  // never freed: LeakSanitizer sees it as reachable
  // The list is shared by the whole process, so it needs a lock of its own, apart from those of
  // the hosts.
  std::lock_guard<std::mutex> lock(mutex);
  kept->push_back(pointer);
}

MethodCopy CopyMethod(const REALmethodDefinition &def) {
  MethodCopy m;
  m.received = &def;
  m.function = def.function;
  m.setterFunction = def.setterFunction;
  m.declarationIsNull = def.declaration == nullptr;
  if (def.declaration) m.declaration = def.declaration;
  m.flags = def.mFlags;
  m.attributeCount = def.attributeCount;
  m.attributes = CopyAttributes(def.attributes, def.attributeCount);
  // The parser is not run on a null declaration; the error set instead is what CheckMethods later
  // reports.
  if (def.declaration) {
    m.parsed = ParseDeclaration(m.declaration);
  } else {
    m.parsed.error = "null declaration";
  }
  return m;
}

PropertyCopy CopyProperty(const REALproperty &def) {
  PropertyCopy p;
  p.received = &def;
  if (def.name) p.name = def.name;
  if (def.type) p.type = def.type;
  p.flags = def.mFlags;
  p.getter = def.getter;
  p.setter = def.setter;
  p.attributeCount = def.attributeCount;
  p.attributes = CopyAttributes(def.attributes, def.attributeCount);
  return p;
}

EnumCopy CopyEnum(const REALenum &def) {
  EnumCopy e;
  e.received = &def;
  if (def.name) e.name = def.name;
  e.flags = def.mFlags;
  e.fieldCount = def.fieldCount;
  if (def.fields && def.fieldCount > 0 && def.fieldCount <= kMaxListLength) {
    // A null field name becomes an empty string instead of being skipped, so positions match the
    // received array.
    for (int32_t i = 0; i < def.fieldCount; ++i) e.fields.push_back(def.fields[i] ? def.fields[i] : "");
  }
  return e;
}

}  // namespace detail
}  // namespace hostsim
