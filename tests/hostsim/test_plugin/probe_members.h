// The probe plug-in's member functions, as its tables reference them.
#ifndef HOSTSIM_PROBE_MEMBERS_H
#define HOSTSIM_PROBE_MEMBERS_H

#include <cstdint>

#include "platform/host_records.h"

namespace probe {

// Written by REALPluginMain at load. It stays 0.0 when the host has no version service, so check
// gHasVersion before relying on it.
extern double gVersion;
extern bool gHasVersion;

int64_t ProbeCount();
int64_t ProbeVersion();
REALobject ProbeMake(REALstring className);
// This and ProbeLeakString return 1 when something was created and left locked, 0 when nothing
// was.
int64_t ProbeLeak(REALstring className);
int64_t ProbeLeakString();
void ProbeRaise(REALstring className, REALstring message);
int64_t ProbeTryBuild(REALstring text);
// Returns 1 if the wrapper held a reference, 0 for a null wrapper or an empty one; ProbeRelease
// answers the same way.
int64_t ProbeRetain(REALobject wrapper);
int64_t ProbeRelease(REALobject wrapper);
void ProbeMark(REALobject wrapper);
void ProbeUnlockArgument(REALobject object);
void ProbeUnlockText(REALstring s);
REALobject ProbeSame(REALobject object);
int64_t ProbeThrow();
void BaseConstructor(REALobject);
void BaseDestructor(REALobject);
void ProbeConstructor(REALobject);
void ProbeDestructor(REALobject);
void ProbeConstructorMethod(REALobject);
// Needs a non-null object, as it reads straight from it.
int64_t ProbeTag(REALobject self);
int64_t ProbeTwice(int64_t n);
int64_t ProbeTwiceOn(REALobject self, int64_t n);
REALstring ProbeEvents();
int64_t ProbeKindURL(REALobject url);
int64_t ProbeKindFile(REALobject file);
int64_t ProbeWho(REALobject app);
int64_t ProbeWhoModule(REALobject app);
int8_t GetSwitch();
void SetSwitch(int8_t value);

}  // namespace probe

#endif
