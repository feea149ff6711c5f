// One small function per host service, each with a cache slot of its own.
// A service the host lacks is not called: the accessor returns null, 0 or
// does nothing, and the next use asks the resolver again.
#ifndef KQZ_FRAME_ACCESSORS_H
#define KQZ_FRAME_ACCESSORS_H

#include <cstdint>

#include "platform/cf.h"
#include "platform/host_records.h"

void REALRegisterClass(REALclassDefinition *definition);
void REALRegisterClassExtension(REALclassDefinition *definition);
// True when the host had the service (and so took the module).
bool REALRegisterModule(REALmoduleDefinition *module);
void REALRegisterMethod(REALmethodDefinition *method);

REALobject REALnewInstance(const char *className);
void REALUnlockObject(REALobject object);
RBBoolean REALGetPropValueString(REALobject object, const char *property, REALstring *value);
RBBoolean REALSetPropValueString(REALobject object, const char *property, REALstring value);
RBBoolean REALSetPropValueInteger(REALobject object, const char *property, int64_t value);
void REALRaiseException(REALobject exception);

uint32_t REALGetStringEncoding(REALstring s);
// True when the host took the lock (false when it lacks the service).
bool REALLockString(REALstring s);
void REALUnlockString(REALstring s);

// The stored bytes of a host string (valid while it is locked) and their count.
struct StringContents {
  const void *bytes;
  int64_t count;
};
StringContents REALGetStringContents(REALstring s);
void *REALLoadFrameworkMethod(const char *module, const char *declaration);

CFStringRef REALCopyStringCFString(REALstring s);
CFStringRef REALGetStringCFString(REALstring s);

REALstring originalREALBuildString(const void *bytes, int32_t length);
REALstring REALBuildStringWithEncoding(const void *bytes, int32_t length, uint32_t encoding);
void REALSetStringEncoding(REALstring s, uint32_t encoding);
REALstring REALConvertString(REALstring s, uint32_t encoding);

#endif
