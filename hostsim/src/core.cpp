// One host's life cycle, look-ups and logs.
#include "core.h"

#include <CFStandIn/Testing.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace hostsim::detail {

// `config` is declared before `services`, so it is already filled when `services` reads it.
Core::Core(HostConfig cfg) : config(std::move(cfg)), services(config.services) {
  cfLiveAtStart_ = CFStandInLiveObjectCount();
  RegisterAliveCore(this);
}

Core::~Core() { UnregisterAliveCore(this); }

void Core::Start() {
  Enter enter(this);
  RegisterHostClasses(*this);
  RegisterSiblingFamily(*this);
}

// The flag comes first so that faults during teardown are dropped. AnyLive is asked afresh each
// round because destroying one object can change what is alive. Strings go last, as destructors
// may still use them.
void Core::Shutdown() {
  Enter enter(this);
  shuttingDown_ = true;
  while (ObjectInfo *info = objects.AnyLive()) Destroy(info);
  strings.FreeAll();
}

// A lookup is logged even when it yields null, whether the name is unknown or the configuration
// hides it.
void *Core::Resolve(const char *name) {
  void *entry = ServiceEntry(name);
  if (entry && services.ModeOf(name) == ServiceMode::Absent) entry = nullptr;
  if (entry && std::strcmp(name, "REALGetRBVersion") == 0 && !config.version) entry = nullptr;
  logs.AddLookup(name, entry != nullptr);
  return entry;
}

void Core::LogCall(ServiceCall call) { logs.AddCall(std::move(call), config.keepCallLog); }

void Core::Fault(std::string text) {
  if (!shuttingDown_) logs.AddFault(std::move(text));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string HandleText(const void *handle) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%p", handle);
  return buffer;
}

}  // namespace hostsim::detail
