// The public Host: makes the host current for every call that may enter
// plug-in code and asks the core; a question one table answers alone goes
// straight to that table.
#include "hostsim/host.h"

#include <CoreFoundation/CoreFoundation.h>
#include <unistd.h>

#include "core.h"

namespace hostsim {

using detail::Core;
using detail::Enter;
using detail::Registry;

// Drives one simulated host: it loads plug-ins, makes objects and strings, calls into the plug-in
// and reads back what happened. The state lives in a shared Core, and the methods here mostly
// translate between its tables and plain values. Both ways to load end in RunEntry once there is
// an entry point. Questions about an object start with InfoOf and those about a string with Find,
// and a handle that is not found gives an empty, zero or null answer instead of a failure.
Host::Host(HostConfig config) : core_(std::make_shared<Core>(std::move(config))) { core_->Start(); }

Host::~Host() {
  // core_ is a shared_ptr, so reset need not be what destroys the Core; the explicit call ties the
  // shutdown to the end of the Host.
  core_->Shutdown();
  core_.reset();
}

const HostConfig &Host::config() const { return core_->config; }

void Host::setService(const std::string &service, ServiceBehaviour behaviour) {
  core_->services.Set(service, std::move(behaviour));
}

REALResolver Host::resolver() { return &detail::HostsimResolve; }

namespace {

LoadResult RunEntry(Core &core, REALPluginMainProc entry, LoadOptions options, LoadResult result) {
  // Must come before the entry point is called, since the plug-in registers its classes and
  // modules while that runs.
  result.load = core.registry.BeginLoad();
  Enter enter(&core);
  try {
    entry(options.nullResolver ? nullptr : &detail::HostsimResolve);
  } catch (...) {
    // The exception goes no further; it is noted both as a fault of the host and as the error of
    // this load.
    core.Fault("an exception escaped into the host from REALPluginMain");
    result.error = "an exception escaped from REALPluginMain";
  }
  // Success is simply the absence of an error, so `result` must arrive with an empty one.
  result.ok = result.error.empty();
  return result;
}

}  // namespace

LoadResult Host::load(const std::string &path, LoadOptions options) {
  detail::LoadedFile file = detail::LoadPluginFile(path);
  LoadResult result;
  // Set before the entry check, so a copy that was made but could not be loaded still reports its
  // path.
  result.copyPath = file.copyPath;
  if (!file.entry) {
    result.error = file.error;
    return result;
  }
  return RunEntry(*core_, file.entry, options, std::move(result));
}

LoadResult Host::loadEntry(REALPluginMainProc entry, LoadOptions options) {
  if (!entry) {
    LoadResult result;
    result.error = "no entry point";
    return result;
  }
  return RunEntry(*core_, entry, options, LoadResult());
}

std::vector<Lookup> Host::lookups() const { return core_->logs.Lookups(); }

int64_t Host::lookupCount(std::string_view name) const { return core_->logs.LookupCount(name); }

std::vector<ServiceCall> Host::calls() const { return core_->logs.Calls(); }

std::vector<ServiceCall> Host::callsOf(std::string_view service) const {
  return core_->logs.CallsOf(service);
}

int64_t Host::callCount(std::string_view service) const { return core_->logs.CallCount(service); }

// Clears look-ups and calls with their counts; raises outside calls stay, as faults do.
void Host::clearLogs() { core_->logs.Clear(); }

std::vector<Registration> Host::registrations() const {
  // The lambda returns by value, so the caller holds a snapshot that later registrations do not
  // change.
  return core_->registry.Read([](const Registry::State &state) { return state.registrations; });
}

std::optional<int32_t> Host::pluginVersion() const {
  return core_->registry.Read([](const Registry::State &state) { return state.pluginVersion; });
}

std::vector<std::string> Host::registrationErrors() const {
  return core_->registry.Read([](const Registry::State &state) { return state.errors; });
}

std::vector<ClassCopy> Host::siblingClasses() const {
  return core_->registry.Read([](const Registry::State &state) {
    std::vector<ClassCopy> out;
    for (const detail::ClassEntry &c : state.classes) {
      if (c.copy.sibling) out.push_back(c.copy);
    }
    return out;
  });
}

std::optional<ClassCopy> Host::findClass(std::string_view name) const {
  // The return type is spelled out because the two returns have different types, nullopt and
  // ClassCopy, and could not be deduced.
  return core_->registry.Read([&](const Registry::State &state) -> std::optional<ClassCopy> {
    const detail::ClassEntry *c = state.FindClass(name);
    if (!c) return std::nullopt;
    return c->copy;
  });
}

std::optional<ModuleCopy> Host::findModule(std::string_view name) const {
  return core_->registry.Read([&](const Registry::State &state) -> std::optional<ModuleCopy> {
    for (const ModuleCopy &m : state.modules) {
      // Module names match in any case, and the first match wins.
      if (SameName(m.name, name)) return m;
    }
    return std::nullopt;
  });
}

Object Host::newObject(std::string_view className) {
  Enter enter(core_.get());
  return core_->NewObjectForHostCode(className);
}

Object Host::newFolderItem(const std::string &path) {
  std::string absolute = path;
  if (absolute.empty() || absolute.front() != '/') {
    char cwd[4096];
    std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
    // With /work as the working directory, "a/" becomes "/work/a/" and the loop below trims it to
    // "/work/a"; an empty path becomes "/work". The loop stops at one character, so "/" itself
    // survives.
    absolute = base + (absolute.empty() ? "" : "/" + absolute);
  }
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  Enter enter(core_.get());
  Object item = core_->NewObjectForHostCode("FolderItem");
  core_->SetFolder(item.get(), absolute);
  return item;
}

void Host::releaseObject(REALobject object) {
  Enter enter(core_.get());
  core_->ReleaseByHostCode(object);
}

bool Host::setStringProperty(REALobject object, const std::string &name, const std::string &bytes,
                             uint32_t enc) {
  Enter enter(core_.get());
  REALstring s = core_->NewString(bytes.data(), bytes.size(), enc);
  bool ok = core_->SetHostStringProperty(object, name, s);
  // Gives back the lock that came with NewString whether or not the property was set; otherwise
  // the string would stay alive for good.
  core_->UnlockString(s, false, "setStringProperty");
  return ok;
}

bool Host::setIntegerProperty(REALobject object, const std::string &name, int64_t value) {
  return core_->SetHostIntegerProperty(object, name, value);
}

std::optional<std::string> Host::stringProperty(REALobject object, const std::string &name) const {
  Enter enter(core_.get());
  REALstring s = nullptr;
  // A failed read and a null string both come back as nullopt, so a caller cannot tell them apart.
  if (!core_->GetPropString(object, name.c_str(), &s) || !s) return std::nullopt;
  // Copy first, unlock after: the unlock may drop the last lock, and the string's bytes with it.
  std::string bytes = stringBytes(s);
  core_->UnlockString(s, false, "stringProperty");
  return bytes;
}

std::optional<int64_t> Host::integerProperty(REALobject object, const std::string &name) const {
  detail::ObjectInfo *info = core_->objects.InfoOf(object);
  if (!info) return std::nullopt;
  return core_->objects.Edit(info, [&](const detail::ObjectInfo &read) -> std::optional<int64_t> {
    // Properties are keyed by lower-case name, so a look-up must go through Lower to find them.
    auto it = read.properties.find(detail::Lower(name));
    // A string property gives nullopt here rather than 0, which would look like a real value.
    if (it == read.properties.end() || it->second.isString) return std::nullopt;
    return it->second.integer;
  });
}

std::string Host::className(REALobject object) const {
  detail::ObjectInfo *info = core_->objects.InfoOf(object);
  // The last entry of the chain is the object's own class; back() relies on the chain not being
  // empty.
  return info ? info->chain.back()->copy.name : std::string();
}

bool Host::isA(REALobject object, std::string_view className) const {
  detail::ObjectInfo *info = core_->objects.InfoOf(object);
  return info && detail::IsA(info, className);
}

bool Host::isLive(REALobject object) const { return core_->objects.InfoOf(object) != nullptr; }

namespace {

// The data of a live wrapper, or null.
detail::CFObjectData *WrapperData(const Core &core, REALobject object) {
  const detail::ObjectInfo *info = core.objects.InfoOf(object);
  return info ? detail::WrapperDataOf(info) : nullptr;
}

}  // namespace

Object Host::newWrapper(std::string_view className, const void *ref) {
  Object object = newObject(className);
  detail::CFObjectData *data = WrapperData(*core_, object.get());
  // Reached when the class could not be created or its objects carry no wrapper data; the caller
  // gets an empty Object.
  if (data == nullptr) return Object();
  // The wrapper takes a reference of its own, and the caller keeps the one it had. CFRetain must
  // not be given null, hence the test.
  if (ref != nullptr) data->ref = CFRetain(ref);
  return object;
}

const void *Host::cfRef(REALobject object) const {
  const detail::CFObjectData *data = WrapperData(*core_, object);
  // The reference is borrowed, not retained: a caller that needs it beyond the wrapper's life must
  // retain it.
  return data ? data->ref : nullptr;
}

uint64_t Host::cfTag(REALobject object) const {
  const detail::CFObjectData *data = WrapperData(*core_, object);
  return data ? data->tag : 0;
}

int64_t Host::lockCount(REALobject object) const {
  detail::ObjectInfo *info = core_->objects.InfoOf(object);
  // The total covers both sides. With one lock held by host code and two by the plug-in, this
  // gives 3 and pluginLocks gives 2.
  return info ? info->locks.total() : 0;
}

int64_t Host::pluginLocks(REALobject object) const {
  detail::ObjectInfo *info = core_->objects.InfoOf(object);
  return info ? info->locks.plugin() : 0;
}

size_t Host::liveObjectCount() const { return core_->objects.Count(); }

String Host::newString(const std::string &bytes, uint32_t enc) {
  REALstring s = core_->NewString(bytes.data(), bytes.size(), enc);
  // The lock from NewString passes to the returned String, so it is not unlocked here as it is in
  // setStringProperty.
  return core_->HandOverString(s, "newString");
}

std::string Host::stringBytes(REALstring s) const {
  detail::HostString *hs = core_->strings.Find(s);
  return hs ? hs->bytes() : std::string();
}

uint32_t Host::stringEncoding(REALstring s) const {
  detail::HostString *hs = core_->strings.Find(s);
  return hs ? hs->encoding.load() : 0;
}

int64_t Host::stringLocks(REALstring s) const {
  detail::HostString *hs = core_->strings.Find(s);
  return hs ? hs->locks.total() : 0;
}

size_t Host::liveStringCount() const { return core_->strings.Count(); }

CallResult Host::callShared(std::string_view className, std::string_view method, std::vector<Arg> args) {
  return core_->CallShared(className, method, args);
}

CallResult Host::callMethod(REALobject self, std::string_view method, std::vector<Arg> args) {
  return core_->CallMethod(self, method, args);
}

CallResult Host::callGlobal(std::string_view name, std::vector<Arg> args) {
  return core_->CallGlobal(name, args);
}

CallResult Host::getProperty(std::string_view module, std::string_view property) {
  // A null value pointer asks for a read; setProperty uses the same function with a pointer to its
  // own parameter, which lives only until the call returns.
  return core_->AccessProperty(module, property, nullptr);
}

CallResult Host::setProperty(std::string_view module, std::string_view property, Arg value) {
  return core_->AccessProperty(module, property, &value);
}

void Host::watch(const void *ref, std::string label) {
  // A null reference is ignored, so there is no entry for it to report.
  if (ref) core_->Watch(ref, std::move(label));
}

void Host::unwatch(const void *ref) { core_->watches.Erase(ref); }

std::vector<std::string> Host::faults() const { return core_->logs.Faults(); }

std::vector<std::string> Host::raisedOutsideCalls() const { return core_->logs.RaisedOutside(); }

Audit Host::audit() const { return core_->MakeAudit(); }

}  // namespace hostsim
