// The public Host: a thin layer over the core that makes the host current for
// every call that may enter plug-in code.
#include "hostsim/host.h"

#include <CoreFoundation/CoreFoundation.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core.h"

namespace hostsim {

using detail::Core;
using detail::Enter;

namespace detail {

void Core::Shutdown() {
  Enter enter(this);
  shuttingDown_ = true;
  for (;;) {
    ObjectInfo *info = nullptr;
    {
      std::lock_guard<std::mutex> lock(objectsMutex_);
      if (liveObjects_.empty()) break;
      info = reinterpret_cast<const ObjectHeader *>(*liveObjects_.begin())->info;
    }
    Destroy(info);
  }
  std::lock_guard<std::mutex> lock(stringsMutex_);
  for (const void *s : liveStrings_) delete reinterpret_cast<const HostString *>(s);
  liveStrings_.clear();
}

}  // namespace detail

Host::Host(HostConfig config) : core_(std::make_shared<Core>(std::move(config))) { core_->Start(); }

Host::~Host() {
  core_->Shutdown();
  core_.reset();
}

const HostConfig &Host::config() const { return core_->config; }

void Host::setService(const std::string &service, ServiceBehaviour behaviour) {
  core_->SetService(service, std::move(behaviour));
}

REALResolver Host::resolver() { return &detail::HostsimResolve; }

namespace {

LoadResult RunEntry(Core &core, REALPluginMainProc entry, LoadOptions options, LoadResult result) {
  {
    std::lock_guard<std::mutex> lock(core.registryMutex_);
    result.load = ++core.currentLoad_;
  }
  Enter enter(&core);
  try {
    entry(options.nullResolver ? nullptr : &detail::HostsimResolve);
  } catch (...) {
    core.Fault("an exception escaped into the host from REALPluginMain");
    result.error = "an exception escaped from REALPluginMain";
  }
  result.ok = result.error.empty();
  return result;
}

}  // namespace

LoadResult Host::load(const std::string &path, LoadOptions options) {
  detail::LoadedFile file = detail::LoadPluginFile(path);
  LoadResult result;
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

std::vector<Lookup> Host::lookups() const {
  std::lock_guard<std::mutex> lock(core_->logMutex_);
  return core_->lookups_;
}

int64_t Host::lookupCount(std::string_view name) const {
  std::lock_guard<std::mutex> lock(core_->logMutex_);
  auto it = core_->lookupCounts_.find(name);
  return it == core_->lookupCounts_.end() ? 0 : it->second;
}

std::vector<ServiceCall> Host::calls() const {
  std::lock_guard<std::mutex> lock(core_->logMutex_);
  return core_->calls_;
}

std::vector<ServiceCall> Host::callsOf(std::string_view service) const {
  std::lock_guard<std::mutex> lock(core_->logMutex_);
  std::vector<ServiceCall> out;
  for (const ServiceCall &c : core_->calls_) {
    if (c.service == service) out.push_back(c);
  }
  return out;
}

int64_t Host::callCount(std::string_view service) const {
  std::lock_guard<std::mutex> lock(core_->logMutex_);
  auto it = core_->callCounts_.find(service);
  return it == core_->callCounts_.end() ? 0 : it->second;
}

void Host::clearLogs() {
  std::lock_guard<std::mutex> lock(core_->logMutex_);
  core_->lookups_.clear();
  core_->lookupCounts_.clear();
  core_->calls_.clear();
  core_->callCounts_.clear();
}

std::vector<Registration> Host::registrations() const {
  std::lock_guard<std::mutex> lock(core_->registryMutex_);
  return core_->registrations_;
}

std::optional<int32_t> Host::pluginVersion() const {
  std::lock_guard<std::mutex> lock(core_->registryMutex_);
  return core_->pluginVersion_;
}

std::vector<std::string> Host::registrationErrors() const {
  std::lock_guard<std::mutex> lock(core_->registryMutex_);
  return core_->registrationErrors_;
}

std::vector<ClassCopy> Host::siblingClasses() const {
  std::lock_guard<std::mutex> lock(core_->registryMutex_);
  std::vector<ClassCopy> out;
  for (const detail::ClassEntry &c : core_->classes_) {
    if (c.copy.sibling) out.push_back(c.copy);
  }
  return out;
}

std::optional<ClassCopy> Host::findClass(std::string_view name) const {
  std::lock_guard<std::mutex> lock(core_->registryMutex_);
  const detail::ClassEntry *c = core_->FindClass(name);
  if (!c) return std::nullopt;
  return c->copy;
}

std::optional<ModuleCopy> Host::findModule(std::string_view name) const {
  std::lock_guard<std::mutex> lock(core_->registryMutex_);
  for (const ModuleCopy &m : core_->modules_) {
    if (SameName(m.name, name)) return m;
  }
  return std::nullopt;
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
    absolute = base + (absolute.empty() ? "" : "/" + absolute);
  }
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  Enter enter(core_.get());
  Object item = core_->NewObjectForHostCode("FolderItem");
  detail::ObjectInfo *info = core_->InfoOf(item.get());
  if (!info) return item;
  struct stat st {};
  std::lock_guard<std::mutex> lock(core_->objectsMutex_);
  info->folderPath = absolute;
  info->folderIsDirectory = stat(absolute.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
  core_->UnlockString(s, false, "setStringProperty");
  return ok;
}

bool Host::setIntegerProperty(REALobject object, const std::string &name, int64_t value) {
  detail::ObjectInfo *info = core_->InfoOf(object);
  if (!info || info->chain.back()->hostKind == detail::HostClassKind::None) return false;
  std::lock_guard<std::mutex> lock(core_->objectsMutex_);
  detail::PropertyValue &slot = info->properties[detail::Lower(name)];
  if (slot.isString && slot.string) return false;
  slot.isString = false;
  slot.integer = value;
  return true;
}

std::optional<std::string> Host::stringProperty(REALobject object, const std::string &name) const {
  Enter enter(core_.get());
  REALstring s = nullptr;
  if (!core_->GetPropString(object, name.c_str(), &s) || !s) return std::nullopt;
  std::string bytes = stringBytes(s);
  core_->UnlockString(s, false, "stringProperty");
  return bytes;
}

std::optional<int64_t> Host::integerProperty(REALobject object, const std::string &name) const {
  detail::ObjectInfo *info = core_->InfoOf(object);
  if (!info) return std::nullopt;
  std::lock_guard<std::mutex> lock(core_->objectsMutex_);
  auto it = info->properties.find(detail::Lower(name));
  if (it == info->properties.end() || it->second.isString) return std::nullopt;
  return it->second.integer;
}

std::string Host::className(REALobject object) const {
  detail::ObjectInfo *info = core_->InfoOf(object);
  return info ? info->chain.back()->copy.name : std::string();
}

bool Host::isA(REALobject object, std::string_view className) const {
  detail::ObjectInfo *info = core_->InfoOf(object);
  return info && core_->IsA(info, className);
}

bool Host::isLive(REALobject object) const { return core_->InfoOf(object) != nullptr; }

namespace {

// CFObjectData of a live wrapper, or null.
const char *WrapperData(Core &core, REALobject object) {
  detail::ObjectInfo *info = core.InfoOf(object);
  if (!info || !SameName(info->chain.front()->copy.name, "CFObjectKQZ")) return nullptr;
  return reinterpret_cast<const char *>(object) + info->dataOffsets.front();
}

}  // namespace

Object Host::newWrapper(std::string_view className, const void *ref) {
  Object object = newObject(className);
  char *data = const_cast<char *>(WrapperData(*core_, object.get()));
  if (data == nullptr) return Object();
  if (ref != nullptr) {
    const void *held = CFRetain(ref);
    std::memcpy(data, &held, sizeof held);
  }
  return object;
}

const void *Host::cfRef(REALobject object) const {
  const char *data = WrapperData(*core_, object);
  const void *ref = nullptr;
  if (data) std::memcpy(&ref, data, sizeof ref);
  return ref;
}

uint64_t Host::cfTag(REALobject object) const {
  const char *data = WrapperData(*core_, object);
  uint64_t tag = 0;
  if (data) std::memcpy(&tag, data + 16, sizeof tag);
  return tag;
}

int64_t Host::lockCount(REALobject object) const {
  detail::ObjectInfo *info = core_->InfoOf(object);
  return info ? info->locks.total() : 0;
}

int64_t Host::pluginLocks(REALobject object) const {
  detail::ObjectInfo *info = core_->InfoOf(object);
  return info ? info->locks.plugin() : 0;
}

size_t Host::liveObjectCount() const {
  std::lock_guard<std::mutex> lock(core_->objectsMutex_);
  return core_->liveObjects_.size();
}

String Host::newString(const std::string &bytes, uint32_t enc) {
  REALstring s = core_->NewString(bytes.data(), bytes.size(), enc);
  return core_->HandOverString(s, "newString");
}

std::string Host::stringBytes(REALstring s) const {
  detail::HostString *hs = core_->StringOf(s);
  return hs ? hs->data.substr(0, hs->length) : std::string();
}

uint32_t Host::stringEncoding(REALstring s) const {
  detail::HostString *hs = core_->StringOf(s);
  return hs ? hs->encoding.load() : 0;
}

int64_t Host::stringLocks(REALstring s) const {
  detail::HostString *hs = core_->StringOf(s);
  return hs ? hs->locks.total() : 0;
}

size_t Host::liveStringCount() const {
  std::lock_guard<std::mutex> lock(core_->stringsMutex_);
  return core_->liveStrings_.size();
}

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
  return core_->AccessProperty(module, property, nullptr);
}

CallResult Host::setProperty(std::string_view module, std::string_view property, Arg value) {
  return core_->AccessProperty(module, property, &value);
}

void Host::watch(const void *ref, std::string label) {
  if (!ref) return;
  long wrappers = core_->WrappersHolding(ref);
  long count = CFGetRetainCount(ref);
  std::lock_guard<std::mutex> lock(core_->watchMutex_);
  core_->watches_[ref] = {std::move(label), count, wrappers};
}

void Host::unwatch(const void *ref) {
  std::lock_guard<std::mutex> lock(core_->watchMutex_);
  core_->watches_.erase(ref);
}

std::vector<std::string> Host::faults() const {
  std::lock_guard<std::mutex> lock(core_->logMutex_);
  return core_->faults_;
}

std::vector<std::string> Host::raisedOutsideCalls() const {
  std::lock_guard<std::mutex> lock(core_->logMutex_);
  return core_->raisedOutside_;
}

Audit Host::audit() const { return core_->MakeAudit(); }

}  // namespace hostsim
