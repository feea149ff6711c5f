// The probe plug-in's members: functions that exercise one host behaviour each.
#include "probe_members.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "probe_services.h"

namespace probe {
namespace {

int64_t gCount = 0;   // fresh in every loaded copy
// Shared by all instances and grows until ProbeEvents empties it.
std::string gEvents;  // constructor and destructor order
int8_t gSwitch = 0;

// Separates entries with commas: "base+" followed by "probe+" leaves "base+,probe+".
void Event(const char *what) {
  if (!gEvents.empty()) gEvents += ",";
  gEvents += what;
}

}  // namespace

double gVersion = 0.0;
bool gHasVersion = false;

// Increments first, so the first call after a load returns 1.
int64_t ProbeCount() { return ++gCount; }

// Scales by 100 to keep two decimals in an integer: 2015.0 becomes 201500. NaN is caught first
// because lround has no defined result for it.
int64_t ProbeVersion() {
  if (!gHasVersion || std::isnan(gVersion)) return -1;
  return static_cast<int64_t>(std::lround(gVersion * 100));
}

REALobject ProbeMake(REALstring className) { return NewInstance(TextOf(className).c_str()); }

// Drops the new instance without unlocking it and reports only whether there was one.
int64_t ProbeLeak(REALstring className) { return NewInstance(TextOf(className).c_str()) ? 1 : 0; }

int64_t ProbeLeakString() { return BuildText("leaked") ? 1 : 0; }

// Builds the exception, fills it, raises it, then gives up its own holds on the object and the
// text. A service the host lacks just skips its step.
void ProbeRaise(REALstring className, REALstring message) {
  REALobject e = NewInstance(TextOf(className).c_str());
  // A class name the host cannot instantiate falls back to RuntimeException; if that fails too,
  // nothing is raised.
  if (!e) e = NewInstance("RuntimeException");
  if (!e) return;
  REALstring text = BuildText(TextOf(message));
  if (auto set = Service<REALSetPropValueStringProc>("REALSetPropValueString")) set(e, "Message", text);
  if (auto set = Service<REALSetPropValueIntegerProc>("REALSetPropValueInteger")) set(e, "ErrorNumber", 7);
  if (auto raise = Service<RuntimeRaiseExceptionProc>("RuntimeRaiseException")) raise(e);
  // Comes after the raise, so the object is still held while the host takes it over.
  UnlockObject(e);
  if (auto unlock = Service<REALStringLockProc>("REALUnlockString"); unlock && text) unlock(text);
}

// 1 built, 0 answered null, -1 absent, 2 out_of_range, 3 bad_alloc, 4 int, 5 anything else.
int64_t ProbeTryBuild(REALstring text) {
  // The try also covers TextOf, so an exception from the services that read the argument gives the
  // same codes as one from the build.
  try {
    auto build = Service<REALBuildStringWithEncodingProc>("REALBuildStringWithEncoding");
    if (!build) return -1;
    std::string bytes = TextOf(text);
    REALstring s = build(bytes.data(), static_cast<int32_t>(bytes.size()), 0x08000100);
    if (!s) return 0;
    // Only the outcome is reported, so the new string is given up at once.
    if (auto unlock = Service<REALStringLockProc>("REALUnlockString")) unlock(s);
    return 1;
  } catch (const std::out_of_range &) {
    return 2;
  } catch (const std::bad_alloc &) {
    return 3;
  } catch (int) {
    return 4;
  } catch (...) {
    return 5;
  }
}

int64_t ProbeRetain(REALobject wrapper) {
  if (!wrapper) return 0;
  CFTypeRef ref = nullptr;
  // The wrapped reference sits directly behind the object header.
  std::memcpy(&ref, reinterpret_cast<char *>(wrapper) + kREALObjectHeaderSize, sizeof ref);
  if (ref) CFRetain(ref);  // never released: a leaked retain
  return ref ? 1 : 0;
}

// Gives up a retain it never took: an over-release.
int64_t ProbeRelease(REALobject wrapper) {
  if (!wrapper) return 0;
  CFTypeRef ref = nullptr;
  std::memcpy(&ref, reinterpret_cast<char *>(wrapper) + kREALObjectHeaderSize, sizeof ref);
  if (ref) CFRelease(ref);
  // Tests only the pointer's value, since the object may be gone after the release.
  return ref ? 1 : 0;
}

// Writes the wrapper's reserved word, whatever the instance is.
void ProbeMark(REALobject wrapper) {
  if (!wrapper) return;
  const uint64_t mark = 1;
  std::memcpy(reinterpret_cast<char *>(wrapper) + kREALObjectHeaderSize + 8, &mark, sizeof mark);
}

void ProbeUnlockArgument(REALobject object) { UnlockObject(object); }

void ProbeUnlockText(REALstring s) {
  if (auto unlock = Service<REALStringLockProc>("REALUnlockString")) unlock(s);
}

// Hands its argument back without taking a lock for host code.
REALobject ProbeSame(REALobject object) { return object; }

int64_t ProbeThrow() { throw std::runtime_error("escapes"); }

void BaseConstructor(REALobject) { Event("base+"); }
void BaseDestructor(REALobject) { Event("base-"); }
void ProbeConstructor(REALobject) { Event("probe+"); }
void ProbeDestructor(REALobject) { Event("probe-"); }
void ProbeConstructorMethod(REALobject) { Event("Constructor"); }

// Reads the 8 bytes that follow the reference (offset 0) and the reserved word (offset 8).
int64_t ProbeTag(REALobject self) {
  uint64_t tag = 0;
  std::memcpy(&tag, reinterpret_cast<char *>(self) + kREALObjectHeaderSize + 16, sizeof tag);
  return static_cast<int64_t>(tag);
}

int64_t ProbeTwice(int64_t n) { return 2 * n; }
int64_t ProbeTwiceOn(REALobject, int64_t n) { return 2 * n; }

REALstring ProbeEvents() {
  REALstring s = BuildText(gEvents);
  // Each call therefore returns only the events since the previous one. The log is emptied even if
  // no string could be built.
  gEvents.clear();
  return s;
}

int64_t ProbeKindURL(REALobject) { return 1; }
int64_t ProbeKindFile(REALobject) { return 2; }
int64_t ProbeWho(REALobject) { return 1; }
int64_t ProbeWhoModule(REALobject) { return 2; }
int8_t GetSwitch() { return gSwitch ? 1 : 0; }
// Stores any nonzero value as 1: after SetSwitch(5), GetSwitch returns 1.
void SetSwitch(int8_t value) { gSwitch = value != 0; }

}  // namespace probe
