// The host accessors: one function and one slot per host service.
#include "frame/accessors.h"

#include "frame/host_service.h"

// Forwards plugin calls to services the host offers by name. Each function holds a function-local
// static HostService, built on its first call from the service's name, asks it for the host's
// procedure and passes the arguments straight on. When there is no procedure, it skips the call
// and returns null, 0 or false where it has a result to give, so callers must cope with that
// outcome.
void REALRegisterClass(REALclassDefinition *definition) {
  static HostService<PluginRegisterClassProc> pRegisterClass("PluginRegisterClass");
  if (auto proc = pRegisterClass.get()) proc(definition);
}

void REALRegisterClassExtension(REALclassDefinition *definition) {
  // Shares its procedure type with REALRegisterClass; only the name string tells the two services
  // apart.
  static HostService<PluginRegisterClassProc> pRegisterClassExtension("PluginRegisterClassExtension");
  if (auto proc = pRegisterClassExtension.get()) proc(definition);
}

bool REALRegisterModule(REALmoduleDefinition *module) {
  static HostService<PluginRegisterModuleProc> pRegisterModule("PluginRegisterModule");
  auto proc = pRegisterModule.get();
  // Unlike the other registrations, this one reports a missing service, so the caller can tell
  // that the module was not handed over.
  if (proc == nullptr) return false;
  proc(module);
  return true;
}

void REALRegisterMethod(REALmethodDefinition *method) {
  static HostService<PluginRegisterMethodProc> pRuntimeRegisterMethod("PluginRegisterMethod");
  if (auto proc = pRuntimeRegisterMethod.get()) proc(method);
}

void REALUnlockObject(REALobject object) {
  static HostService<REALUnlockObjectProc> pUnlockObject("REALUnlockObject");
  if (auto proc = pUnlockObject.get()) proc(object);
}

// Without the service, *value is left unwritten, so check the result or initialise the variable
// first. A 0 may equally be the host's own answer.
RBBoolean REALGetPropValueString(REALobject object, const char *property, REALstring *value) {
  static HostService<REALGetPropValueStringProc> pGetPropValue("REALGetPropValueString");
  auto proc = pGetPropValue.get();
  return proc != nullptr ? proc(object, property, value) : 0;
}

RBBoolean REALSetPropValueString(REALobject object, const char *property, REALstring value) {
  static HostService<REALSetPropValueStringProc> pSetPropValue("REALSetPropValueString");
  auto proc = pSetPropValue.get();
  return proc != nullptr ? proc(object, property, value) : 0;
}

RBBoolean REALSetPropValueInteger(REALobject object, const char *property, int64_t value) {
  // The slot is local to this function, so it does not clash with the one of the same name in
  // REALSetPropValueString, which has another procedure type.
  static HostService<REALSetPropValueIntegerProc> pSetPropValue("REALSetPropValueInteger");
  auto proc = pSetPropValue.get();
  return proc != nullptr ? proc(object, property, value) : 0;
}

// Returns normally when the service is missing, with nothing raised, so code after the call must
// be able to run.
void REALRaiseException(REALobject exception) {
  static HostService<RuntimeRaiseExceptionProc> pRaiseException("RuntimeRaiseException");
  if (auto proc = pRaiseException.get()) proc(exception);
}

// Only the loader is cached here, not the method it finds: each call asks the host again.
// REALGetStringContents therefore keeps its LenB pointer in a slot of its own.
void *REALLoadFrameworkMethod(const char *module, const char *declaration) {
  static HostService<REALLoadGlobalMethodProc> pLoadGlobalMethod("REALLoadGlobalMethod");
  auto proc = pLoadGlobalMethod.get();
  return proc != nullptr ? proc(module, declaration) : nullptr;
}

CFStringRef REALCopyStringCFString(REALstring s) {
  static HostService<REALGetStringCFStringProc> pGetStringCFString("REALGetStringCFString");
  auto proc = pGetStringCFString.get();
  return proc != nullptr ? static_cast<CFStringRef>(proc(s, false)) : nullptr;
}

CFStringRef REALGetStringCFString(REALstring s) {
  static HostService<REALGetStringCFStringProc> pGetStringCFString("REALGetStringCFString");
  auto proc = pGetStringCFString.get();
  return proc != nullptr ? static_cast<CFStringRef>(proc(s, false)) : nullptr;
}

REALstring originalREALBuildString(const void *bytes, int32_t length) {
  static HostService<REALBuildStringProc> pBuildString("REALBuildString");
  auto proc = pBuildString.get();
  return proc != nullptr ? proc(bytes, length) : nullptr;
}

// Hands over the encoding together with the bytes, so no separate REALSetStringEncoding call is
// needed to pass it.
REALstring REALBuildStringWithEncoding(const void *bytes, int32_t length, uint32_t encoding) {
  static HostService<REALBuildStringWithEncodingProc> pBuildString("REALBuildStringWithEncoding");
  auto proc = pBuildString.get();
  return proc != nullptr ? proc(bytes, length, encoding) : nullptr;
}

void REALSetStringEncoding(REALstring s, uint32_t encoding) {
  static HostService<REALSetStringEncodingProc> pSetStringEncoding("REALSetStringEncoding");
  if (auto proc = pSetStringEncoding.get()) proc(s, encoding);
}

// The result comes back as the return value. Null also stands for a missing service, so test it
// before replacing the source string.
REALstring REALConvertString(REALstring s, uint32_t encoding) {
  static HostService<REALConvertStringProc> pConvertString("REALConvertString");
  auto proc = pConvertString.get();
  return proc != nullptr ? proc(s, encoding) : nullptr;
}
