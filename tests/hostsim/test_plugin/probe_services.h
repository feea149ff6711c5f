// The probe plug-in's way to the host: every service looked up afresh through
// the resolver it was given (no caching, so a test can change the host's answers).
#ifndef HOSTSIM_PROBE_SERVICES_H
#define HOSTSIM_PROBE_SERVICES_H

#include <string>

#include "platform/host_records.h"

namespace probe {

extern REALResolver gResolver;

template <class F>
F Service(const char *name) {
  return gResolver ? reinterpret_cast<F>(gResolver(name)) : nullptr;
}

// The bytes of a host string, read through "StringGetCString" and LenB.
std::string TextOf(REALstring s);
// A new UTF-8 host string (+1), or nil.
REALstring BuildText(const std::string &text);
REALobject NewInstance(const char *className);
void UnlockObject(REALobject object);

}  // namespace probe

#endif
