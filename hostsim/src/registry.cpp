// Registration of classes, class extensions, modules, global methods and the
// plugin version: a copy of each record as received, checked as a host checks it.
#include "registry.h"

#include <string>

#include "core.h"

namespace hostsim::detail {
namespace {

// Takes in definition records under one lock. Each is copied and checked, its errors are added to
// the shared list, and a journal entry is made before the record joins the collections that
// lookups use. Most errors are only noted: a class or module is kept out of the lookups just for a
// missing name, a clash or, for classes, a negative data size or an extension with no target. A
// null record leaves only an error.
constexpr int64_t kMaxListLength = 100000;

// Copies a counted list; a null list with a count, or a bad count, is an error.
template <class Copy, class Record, class CopyFn>
std::vector<Copy> CopyList(const Record *list, int64_t count, const std::string &what,
                           std::vector<std::string> &errors, CopyFn copy) {
  std::vector<Copy> out;
  // The count is tested before the pointer, so a wild count never drives the loop. A null list
  // with count 0 is fine and gives an empty result; with count 3 it is an error.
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

// Only adds to the error list. A class or module with a malformed method is still registered, and
// so is the method.
void CheckMethods(const std::vector<MethodCopy> &methods, const std::string &where,
                  std::vector<std::string> &errors) {
  for (const MethodCopy &m : methods) {
    if (!m.parsed.ok) {
      errors.push_back(where + ": malformed declaration \"" + m.declaration + "\": " + m.parsed.error);
    }
    // One of the two functions is enough, so a method with only a setter passes.
    if (!m.function && !m.setterFunction) {
      errors.push_back(where + ": method \"" + m.declaration + "\" has no function");
    }
  }
}

void CheckProperties(const std::vector<PropertyCopy> &properties, const std::string &where,
                     std::vector<std::string> &errors) {
  for (const PropertyCopy &p : properties) {
    if (p.name.empty()) errors.push_back(where + ": property without a name");
    // Read-only and write-only properties are both accepted; only one with no accessor at all is
    // reported.
    if (!p.getter && !p.setter)
      errors.push_back(where + ": property \"" + p.name + "\" has neither getter nor setter");
  }
}

}  // namespace

// Looks up by lower-case name, so case does not matter. It takes no lock itself: callers are
// inside Read or already hold the mutex, and locking again would deadlock.
const ClassEntry *Registry::State::FindClass(std::string_view name) const {
  auto it = classByName.find(Lower(name));
  return it == classByName.end() ? nullptr : it->second;
}

void Registry::RegisterHostClass(ClassEntry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Taken before the entry is moved from.
  const std::string key = Lower(entry.copy.name);
  state_.classes.push_back(std::move(entry));
  // The deque keeps addresses stable as it grows, so the map can point into it. A repeated name
  // makes the map point to the newer entry, while the older stays in the deque for those who hold
  // a pointer.
  state_.classByName[key] = &state_.classes.back();
}

int Registry::BeginLoad() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first load is number 1; anything registered before it carries 0.
  return ++state_.currentLoad;
}

void Registry::RegisterPluginVersion(int32_t version) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The latest version wins here, while the journal keeps one entry for each call.
  state_.pluginVersion = version;
  Registration r;
  r.kind = RegistrationKind::PluginVersion;
  r.load = state_.currentLoad;
  r.pluginVersion = version;
  state_.registrations.push_back(std::move(r));
}

void Registry::RegisterClass(const REALclassDefinition *def, bool extension, bool sibling) {
  const char *service = extension ? "PluginRegisterClassExtension" : "PluginRegisterClass";
  std::lock_guard<std::mutex> lock(mutex_);
  if (!def) {
    state_.errors.push_back(std::string(service) + ": null class definition");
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
  // Counts are stored as received, even when CopyList rejects them and the list stays empty.
  c.propertyCount = def->propertyCount;
  c.methodCount = def->methodCount;
  c.sharedPropertyCount = def->sharedPropertyCount;
  c.sharedMethodCount = def->sharedMethodCount;
  // Collected locally first, then added to the shared list in one go once the last check is done.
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

  // Only these conditions and the two name checks below decide whether the class can be used; bad
  // lists and methods do not. A superclass that is not registered is no error here: NewInstance
  // looks for it when an object is made, so the base may arrive later.
  bool usable = def->name && !c.name.empty() && def->dataSize >= 0;
  // An extension needs its class to be there already, so the order of registration matters.
  if (usable && extension && !state_.FindClass(c.name)) {
    errors.push_back(where + ": extension of a class the host does not know");
    usable = false;
  }
  if (usable && !extension && state_.FindClass(c.name)) {
    errors.push_back(where + ": a class of that name is already registered");
    usable = false;
  }
  state_.errors.insert(state_.errors.end(), errors.begin(), errors.end());
  // The sibling family's classes stay out of the journal but still become usable below. The
  // plug-in's own are journalled even when unusable, which is why this comes before the return.
  // The record is copied, as c is moved from later.
  if (!sibling) {
    Registration r;
    r.kind = extension ? RegistrationKind::ClassExtension : RegistrationKind::Class;
    r.load = state_.currentLoad;
    r.cls = c;
    state_.registrations.push_back(std::move(r));
  }
  if (!usable) return;
  // Extensions are kept apart and leave the class entry as it was, in line with the rule that
  // entries do not change.
  if (extension) {
    state_.extensions.push_back(std::move(c));
    return;
  }
  state_.classes.push_back({std::move(c), HostClassKind::None});
  // The name is read from the stored entry because c has been moved from.
  state_.classByName[Lower(state_.classes.back().copy.name)] = &state_.classes.back();
}

void Registry::RegisterModule(const REALmoduleDefinition *def) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!def) {
    state_.errors.push_back("PluginRegisterModule: null module definition");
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
  for (const ModuleCopy &other : state_.modules) {
    // Testing usable first means an unnamed module is not compared, and a clash is reported once
    // at most.
    if (usable && SameName(other.name, m.name)) {
      errors.push_back(where + ": a module of that name is already registered");
      usable = false;
    }
  }
  state_.errors.insert(state_.errors.end(), errors.begin(), errors.end());
  // Journalled whether usable or not; only usable modules reach the list that the duplicate check
  // searches.
  Registration r;
  r.kind = RegistrationKind::Module;
  r.load = state_.currentLoad;
  r.module = m;
  state_.registrations.push_back(std::move(r));
  if (usable) state_.modules.push_back(std::move(m));
}

// Nothing but a null record is turned away: a method with errors, or one that repeats an earlier
// declaration, still joins the global methods.
void Registry::RegisterMethod(const REALmethodDefinition *def) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!def) {
    state_.errors.push_back("PluginRegisterMethod: null method definition");
    return;
  }
  MethodCopy m = CopyMethod(*def);
  std::vector<std::string> errors;
  CheckMethods({m}, "PluginRegisterMethod", errors);
  state_.errors.insert(state_.errors.end(), errors.begin(), errors.end());
  Registration r;
  r.kind = RegistrationKind::Method;
  r.load = state_.currentLoad;
  r.method = m;
  state_.registrations.push_back(std::move(r));
  state_.globalMethods.push_back(std::move(m));
}

}  // namespace hostsim::detail
