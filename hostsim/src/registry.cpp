// Registration of classes, class extensions, modules, global methods and the
// plugin version: a copy of each record as received, checked as a host checks it.
#include <string>

#include "core.h"

namespace hostsim::detail {
namespace {

constexpr int64_t kMaxListLength = 100000;

// Copies a counted list; a null list with a count, or a bad count, is an error.
template <class Copy, class Record, class CopyFn>
std::vector<Copy> CopyList(const Record *list, int64_t count, const std::string &what,
                           std::vector<std::string> &errors, CopyFn copy) {
  std::vector<Copy> out;
  if (count < 0 || count > kMaxListLength) {
    errors.push_back(what + ": bad count " + std::to_string(count));
    return out;
  }
  if (count > 0 && !list) {
    errors.push_back(what + ": list is null while its count is " + std::to_string(count));
    return out;
  }
  for (int64_t i = 0; i < count; ++i) out.push_back(copy(list[i]));
  return out;
}

void CheckMethods(const std::vector<MethodCopy> &methods, const std::string &where,
                  std::vector<std::string> &errors) {
  for (const MethodCopy &m : methods) {
    if (!m.parsed.ok) {
      errors.push_back(where + ": malformed declaration \"" + m.declaration + "\": " + m.parsed.error);
    }
    if (!m.function && !m.setterFunction) {
      errors.push_back(where + ": method \"" + m.declaration + "\" has no function");
    }
  }
}

void CheckProperties(const std::vector<PropertyCopy> &properties, const std::string &where,
                     std::vector<std::string> &errors) {
  for (const PropertyCopy &p : properties) {
    if (p.name.empty()) errors.push_back(where + ": property without a name");
    if (!p.getter && !p.setter)
      errors.push_back(where + ": property \"" + p.name + "\" has neither getter nor setter");
  }
}

}  // namespace

const ClassEntry *Core::FindClass(std::string_view name) const {
  auto it = classByName_.find(Lower(name));
  return it == classByName_.end() ? nullptr : it->second;
}

void Core::RegisterHostClass(ClassEntry entry) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  const std::string key = Lower(entry.copy.name);
  classes_.push_back(std::move(entry));
  classByName_[key] = &classes_.back();
}

int Core::BeginLoad() {
  std::lock_guard<std::mutex> lock(registryMutex_);
  return ++currentLoad_;
}

std::vector<Registration> Core::Registrations() const {
  std::lock_guard<std::mutex> lock(registryMutex_);
  return registrations_;
}

std::vector<std::string> Core::RegistrationErrors() const {
  std::lock_guard<std::mutex> lock(registryMutex_);
  return registrationErrors_;
}

std::optional<int32_t> Core::PluginVersion() const {
  std::lock_guard<std::mutex> lock(registryMutex_);
  return pluginVersion_;
}

std::vector<ClassCopy> Core::SiblingClasses() const {
  std::lock_guard<std::mutex> lock(registryMutex_);
  std::vector<ClassCopy> out;
  for (const ClassEntry &c : classes_) {
    if (c.copy.sibling) out.push_back(c.copy);
  }
  return out;
}

std::optional<ClassCopy> Core::ClassNamed(std::string_view name) const {
  std::lock_guard<std::mutex> lock(registryMutex_);
  const ClassEntry *c = FindClass(name);
  if (!c) return std::nullopt;
  return c->copy;
}

std::optional<ModuleCopy> Core::ModuleNamed(std::string_view name) const {
  std::lock_guard<std::mutex> lock(registryMutex_);
  for (const ModuleCopy &m : modules_) {
    if (SameName(m.name, name)) return m;
  }
  return std::nullopt;
}

void Core::RegisterPluginVersion(int32_t version) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  pluginVersion_ = version;
  Registration r;
  r.kind = RegistrationKind::PluginVersion;
  r.load = currentLoad_;
  r.pluginVersion = version;
  registrations_.push_back(std::move(r));
}

void Core::RegisterClass(const REALclassDefinition *def, bool extension, bool sibling) {
  const char *service = extension ? "PluginRegisterClassExtension" : "PluginRegisterClass";
  std::lock_guard<std::mutex> lock(registryMutex_);
  if (!def) {
    registrationErrors_.push_back(std::string(service) + ": null class definition");
    return;
  }
  ClassCopy c;
  c.received = def;
  c.extension = extension;
  c.sibling = sibling;
  c.version = def->version;
  if (def->name) c.name = def->name;
  if (def->superName) c.superName = def->superName;
  c.dataSize = def->dataSize;
  c.constructor = def->constructor;
  c.destructor = def->destructor;
  c.flags = def->mFlags;
  c.propertyCount = def->propertyCount;
  c.methodCount = def->methodCount;
  c.sharedPropertyCount = def->sharedPropertyCount;
  c.sharedMethodCount = def->sharedMethodCount;
  std::vector<std::string> errors;
  std::string where = std::string(service) + " \"" + c.name + "\"";
  c.properties = CopyList<PropertyCopy>(def->properties, def->propertyCount, where + " properties", errors,
                                        CopyProperty);
  c.methods = CopyList<MethodCopy>(def->methods, def->methodCount, where + " methods", errors, CopyMethod);
  c.sharedProperties = CopyList<PropertyCopy>(def->sharedProperties, def->sharedPropertyCount,
                                              where + " shared properties", errors, CopyProperty);
  c.sharedMethods = CopyList<MethodCopy>(def->sharedMethods, def->sharedMethodCount,
                                         where + " shared methods", errors, CopyMethod);
  CheckMethods(c.methods, where, errors);
  CheckMethods(c.sharedMethods, where, errors);
  CheckProperties(c.properties, where, errors);
  CheckProperties(c.sharedProperties, where, errors);
  if (!def->name || c.name.empty()) errors.push_back(std::string(service) + ": class without a name");
  if (def->dataSize < 0) errors.push_back(where + ": negative instance-data size");

  bool usable = def->name && !c.name.empty() && def->dataSize >= 0;
  if (usable && extension && !FindClass(c.name)) {
    errors.push_back(where + ": extension of a class the host does not know");
    usable = false;
  }
  if (usable && !extension && FindClass(c.name)) {
    errors.push_back(where + ": a class of that name is already registered");
    usable = false;
  }
  registrationErrors_.insert(registrationErrors_.end(), errors.begin(), errors.end());
  if (!sibling) {
    Registration r;
    r.kind = extension ? RegistrationKind::ClassExtension : RegistrationKind::Class;
    r.load = currentLoad_;
    r.cls = c;
    registrations_.push_back(std::move(r));
  }
  if (!usable) return;
  if (extension) {
    extensions_.push_back(std::move(c));
    return;
  }
  classes_.push_back({std::move(c), HostClassKind::None});
  classByName_[Lower(classes_.back().copy.name)] = &classes_.back();
}

void Core::RegisterModule(const REALmoduleDefinition *def) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  if (!def) {
    registrationErrors_.push_back("PluginRegisterModule: null module definition");
    return;
  }
  ModuleCopy m;
  m.received = def;
  m.version = def->version;
  if (def->name) m.name = def->name;
  m.flags = def->mFlags;
  m.methodCount = def->methodCount;
  m.propertyCount = def->propertyCount;
  m.enumCount = def->enumCount;
  std::vector<std::string> errors;
  std::string where = "PluginRegisterModule \"" + m.name + "\"";
  m.methods = CopyList<MethodCopy>(def->methods, def->methodCount, where + " methods", errors, CopyMethod);
  m.properties = CopyList<PropertyCopy>(def->properties, def->propertyCount, where + " properties", errors,
                                        CopyProperty);
  m.enums = CopyList<EnumCopy>(def->enums, def->enumCount, where + " enums", errors, CopyEnum);
  CheckMethods(m.methods, where, errors);
  CheckProperties(m.properties, where, errors);
  bool usable = def->name && !m.name.empty();
  if (!usable) errors.push_back("PluginRegisterModule: module without a name");
  for (const ModuleCopy &other : modules_) {
    if (usable && SameName(other.name, m.name)) {
      errors.push_back(where + ": a module of that name is already registered");
      usable = false;
    }
  }
  registrationErrors_.insert(registrationErrors_.end(), errors.begin(), errors.end());
  Registration r;
  r.kind = RegistrationKind::Module;
  r.load = currentLoad_;
  r.module = m;
  registrations_.push_back(std::move(r));
  if (usable) modules_.push_back(std::move(m));
}

void Core::RegisterMethod(const REALmethodDefinition *def) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  if (!def) {
    registrationErrors_.push_back("PluginRegisterMethod: null method definition");
    return;
  }
  MethodCopy m = CopyMethod(*def);
  std::vector<std::string> errors;
  CheckMethods({m}, "PluginRegisterMethod", errors);
  registrationErrors_.insert(registrationErrors_.end(), errors.begin(), errors.end());
  Registration r;
  r.kind = RegistrationKind::Method;
  r.load = currentLoad_;
  r.method = m;
  registrations_.push_back(std::move(r));
  globalMethods_.push_back(std::move(m));
}

}  // namespace hostsim::detail
