// A minimal plug-in host for benchmarks of the plug-in's internals: each
// service does the least a real host must, so what is timed is the plug-in.
#ifndef KQZ_BENCH_BENCH_HOST_H
#define KQZ_BENCH_BENCH_HOST_H

#include <cstdint>

#include "platform/cf.h"
#include "platform/host_records.h"

namespace benchhost {

// A host string: bytes kept by the caller, an encoding and a lock count.
struct String {
  const void *bytes = nullptr;
  int64_t count = 0;
  uint32_t encoding = 0;
  int locks = 1;
};

// What the build services were last asked for; they all hand back the same
// string (`built`), so building costs the plug-in's call and nothing else.
struct BuildLog {
  String built;
  const void *lastBytes = nullptr;
  int32_t lastLength = 0;
  uint32_t lastEncoding = 0;
  long builds = 0;
};

// Points the plug-in at this host and sets the host version the plug-in
// reads (the frame's `rbversion`). Call before any plug-in function.
void Install(double version);
void SetVersion(double version);

BuildLog &Builds();

inline REALstring AsHandle(String &s) { return reinterpret_cast<REALstring>(&s); }

// A wrapper object as the sibling base class makes it: the header, then
// CFObjectData with the tag stamped and a retain of `cf` (may be null).
REALobject NewWrapper(CFTypeRef cf);
// Drops the caller's lock: the object goes, releasing the reference it holds.
void Unlock(REALobject object);
// The reference a wrapper holds, and the class name it was made for.
CFTypeRef RefOf(REALobject object);
const char *ClassOf(REALobject object);

}  // namespace benchhost

#endif
