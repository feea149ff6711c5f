// One small function per host service, each with a cache slot of its own.
// A service the host lacks is not called: the accessor returns null, 0 or
// does nothing, and the next use asks the resolver again.
#ifndef KQZ_FRAME_ACCESSORS_H
#define KQZ_FRAME_ACCESSORS_H

#include <cstdint>

#include "frame/host_service.h"
#include "platform/cf.h"
#include "platform/host_records.h"

void REALRegisterClass(REALclassDefinition *definition);
void REALRegisterClassExtension(REALclassDefinition *definition);
// True when the host had the service (and so took the module).
bool REALRegisterModule(REALmoduleDefinition *module);
void REALRegisterMethod(REALmethodDefinition *method);

// Every wrapped result makes one instance: inline, as the string services below.
inline REALobject REALnewInstance(const char *className) {
  static HostService<PluginNewInstanceProc> pNewInstance("PluginNewInstance");
  auto proc = pNewInstance.get();
  return proc != nullptr ? proc(className) : nullptr;
}
void REALUnlockObject(REALobject object);
RBBoolean REALGetPropValueString(REALobject object, const char *property, REALstring *value);
RBBoolean REALSetPropValueString(REALobject object, const char *property, REALstring value);
RBBoolean REALSetPropValueInteger(REALobject object, const char *property, int64_t value);
void REALRaiseException(REALobject exception);

// The string services the byte path calls on every conversion are defined
// here, inline: each is then a load of its slot, a test and the host's call,
// with no call of its own around it (see bridge/string_to_cf.cpp).
inline uint32_t REALGetStringEncoding(REALstring s) {
  static HostService<REALGetStringEncodingProc> pGetStringEncoding("REALGetStringEncoding");
  auto proc = pGetStringEncoding.get();
  return proc != nullptr ? proc(s) : 0;
}

// True when the host took the lock (false when it lacks the service).
inline bool REALLockString(REALstring s) {
  static HostService<REALStringLockProc> pLockString("REALLockString");
  auto proc = pLockString.get();
  if (proc == nullptr) return false;
  proc(s);
  return true;
}

inline void REALUnlockString(REALstring s) {
  static HostService<REALStringLockProc> pUnlockString("REALUnlockString");
  if (auto proc = pUnlockString.get()) proc(s);
}

void *REALLoadFrameworkMethod(const char *module, const char *declaration);

// The stored bytes of a host string (valid while it is locked) and their count.
struct StringContents {
  const void *bytes;
  int64_t count;
};
inline StringContents REALGetStringContents(REALstring s) {
  static HostService<StringGetCStringProc> pCString("StringGetCString");
  // The byte count comes from a host-language method, loaded like a service.
  static std::atomic<LenBProc> pLenB{nullptr};
  static constexpr char kLenBDeclaration[] = "LenB( s as string ) as integer";

  auto cString = pCString.get();
  auto lenB = CachedLookup(pLenB, [] { return REALLoadFrameworkMethod(nullptr, kLenBDeclaration); });
  StringContents contents{nullptr, 0};
  if (lenB != nullptr) contents.count = lenB(s);
  if (cString != nullptr) contents.bytes = cString(s);
  return contents;
}
CFStringRef REALCopyStringCFString(REALstring s);
CFStringRef REALGetStringCFString(REALstring s);

REALstring originalREALBuildString(const void *bytes, int32_t length);
REALstring REALBuildStringWithEncoding(const void *bytes, int32_t length, uint32_t encoding);
void REALSetStringEncoding(REALstring s, uint32_t encoding);
REALstring REALConvertString(REALstring s, uint32_t encoding);

#endif
