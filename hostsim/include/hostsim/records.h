// What the simulated host keeps of each registration: a copy of every field and
// flags word as received, the parsed declarations, and the received pointers.
#ifndef HOSTSIM_RECORDS_H
#define HOSTSIM_RECORDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/declaration.h"
#include "platform/host_records.h"

namespace hostsim {

struct AttributeCopy {
  std::string name;
  std::string value;
  bool nameIsNull = false;
  bool valueIsNull = false;
};

struct MethodCopy {
  const REALmethodDefinition *received = nullptr;  // the record itself (never released)
  REALproc function = nullptr;
  REALproc setterFunction = nullptr;
  std::string declaration;  // "" when the pointer was null
  bool declarationIsNull = false;
  uint32_t flags = 0;
  int32_t attributeCount = 0;
  std::vector<AttributeCopy> attributes;
  ParseResult parsed;  // parsed.ok is false for a rejected declaration
};

struct PropertyCopy {
  const REALproperty *received = nullptr;
  std::string name;
  std::string type;
  uint32_t flags = 0;
  REALproc getter = nullptr;
  REALproc setter = nullptr;
  int32_t attributeCount = 0;
  std::vector<AttributeCopy> attributes;
};

struct EnumCopy {
  const REALenum *received = nullptr;
  std::string name;
  uint32_t flags = 0;
  int32_t fieldCount = 0;
  std::vector<std::string> fields;
};

struct ClassCopy {
  const REALclassDefinition *received = nullptr;
  bool extension = false;  // arrived through "PluginRegisterClassExtension"
  bool sibling = false;    // registered by the built-in sibling wrapper family
  int32_t version = 0;
  std::string name;
  std::string superName;  // "" when null
  int32_t dataSize = 0;
  REALinstanceProc constructor = nullptr;
  REALinstanceProc destructor = nullptr;
  uint32_t flags = 0;
  int64_t propertyCount = 0;  // counts as received
  int64_t methodCount = 0;
  int64_t sharedPropertyCount = 0;
  int64_t sharedMethodCount = 0;
  std::vector<PropertyCopy> properties;
  std::vector<MethodCopy> methods;
  std::vector<PropertyCopy> sharedProperties;
  std::vector<MethodCopy> sharedMethods;
};

struct ModuleCopy {
  const REALmoduleDefinition *received = nullptr;
  int32_t version = 0;
  std::string name;
  uint32_t flags = 0;
  int64_t methodCount = 0;
  int64_t propertyCount = 0;
  int64_t enumCount = 0;
  std::vector<MethodCopy> methods;
  std::vector<PropertyCopy> properties;
  std::vector<EnumCopy> enums;
};

enum class RegistrationKind { PluginVersion, Class, ClassExtension, Module, Method };

// One arrival, in order. Exactly the member that `kind` names is filled in.
struct Registration {
  RegistrationKind kind = RegistrationKind::Class;
  int load = 0;  // which load of this host it arrived in (1, 2, ...)
  int32_t pluginVersion = 0;
  ClassCopy cls;
  ModuleCopy module;
  MethodCopy method;
};

const char *KindName(
    RegistrationKind kind);  // "pluginVersion", "class", "classExtension", "module", "method"

}  // namespace hostsim

#endif
