// The host services as plain C entry points, the table the resolver answers
// from, and the resolver itself. Each entry logs its call, applies the
// configured behaviour, then acts on the current host.
#include <algorithm>
#include <cstring>
#include <string>

#include "core.h"

namespace hostsim::detail {
namespace {

// Bytes of a build call kept in the log; the count is logged whole.
constexpr int32_t kLoggedBytes = 4096;

// Logs the call, applies the configured behaviour, then runs the body. The
// bytes of a build call are read only when the service really works, so a
// caller's count is never trusted by a service that answers null or throws.
template <class R, class Body>
R Serve(const char *service, ServiceCall call, Body body, const void *bytes = nullptr, int32_t length = 0) {
  Core *core = CurrentCore();
  // With no current host there is nowhere to log and nothing to act on, so the entry answers an
  // empty R: zero, a null pointer, or nothing for void.
  if (!core) return R();
  call.service = service;
  bool working = false;
  try {
    working = core->services.Admit(service);
  } catch (...) {
    // A service set to throw still leaves its call in the log before the exception goes on to the
    // caller.
    core->LogCall(std::move(call));
    throw;
  }
  if (working && bytes && length > 0) {
    // A build call of 5000 bytes puts its first 4096 here, while number still says 5000. The
    // length is tested first because a negative count would become a huge size_t.
    call.text.assign(static_cast<const char *>(bytes), static_cast<size_t>(std::min(length, kLoggedBytes)));
  }
  // Logged before the body runs, so the call stands in the log even when the body throws. The
  // record is moved from here and must not be read below.
  core->LogCall(std::move(call));
  if (!working) return R();
  return body(*core);
}

// A host never gives back what it was handed, whatever its service then
// does with it (also when it is set to answer null or to throw).
void KeepReceived(const void *record) {
  if (record) KeepForever(record);
}

// A null text is logged as an empty one, because std::string cannot be assigned from a null
// pointer. Bodies that must tell the two apart test the pointer itself.
ServiceCall WithText(const char *text) {
  ServiceCall call;
  call.text = text ? text : "";
  return call;
}

// A definition record that a registration service receives: kept, and logged
// with its name.
ServiceCall Received(const void *record, const char *name) {
  // This runs while Serve's argument is being built, so the record is kept even when Serve returns
  // early for want of a current host.
  KeepReceived(record);
  ServiceCall call = WithText(name);
  call.pointer = record;
  return call;
}

// Neither value is checked here: a negative length is logged as it came, and the bytes are pointed
// at, not read.
ServiceCall WithBytes(const void *bytes, int32_t length) {
  ServiceCall call;
  call.pointer = bytes;
  call.number = length;
  return call;
}

double GetRBVersion() {
  return Serve<double>("REALGetRBVersion", {}, [](Core &core) { return core.config.version.value_or(0.0); });
}

void RegisterPluginVersion(int32_t version) {
  ServiceCall call;
  call.number = version;
  Serve<void>("RegisterPluginVersion", call,
              [&](Core &core) { core.registry.RegisterPluginVersion(version); });
}

void RegisterClass(REALclassDefinition *def) {
  Serve<void>("PluginRegisterClass", Received(def, def ? def->name : nullptr),
              [&](Core &core) { core.registry.RegisterClass(def, false, false); });
}

void RegisterClassExtension(REALclassDefinition *def) {
  // Differs from PluginRegisterClass only in the first flag, which marks the record as an
  // extension.
  Serve<void>("PluginRegisterClassExtension", Received(def, def ? def->name : nullptr),
              [&](Core &core) { core.registry.RegisterClass(def, true, false); });
}

void RegisterModule(REALmoduleDefinition *def) {
  Serve<void>("PluginRegisterModule", Received(def, def ? def->name : nullptr),
              [&](Core &core) { core.registry.RegisterModule(def); });
}

void RegisterMethod(REALmethodDefinition *def) {
  // A method record has no name field, so its declaration is logged instead.
  Serve<void>("PluginRegisterMethod", Received(def, def ? def->declaration : nullptr),
              [&](Core &core) { core.registry.RegisterMethod(def); });
}

REALobject NewInstance(const char *className) {
  return Serve<REALobject>("PluginNewInstance", WithText(className), [&](Core &core) -> REALobject {
    if (!className) {
      // Reported inside the body, so a service set to answer null or to throw never raises this
      // fault.
      core.Fault("PluginNewInstance: null class name");
      return nullptr;
    }
    return core.NewInstance(className, nullptr);
  });
}

void UnlockObject(REALobject object) {
  ServiceCall call;
  call.object = object;
  Serve<void>("REALUnlockObject", call, [&](Core &core) { core.UnlockByPlugin(object); });
}

RBBoolean GetPropValueString(REALobject object, const char *name, REALstring *out) {
  ServiceCall call = WithText(name);
  call.object = object;
  // Cleared before Serve, so the caller finds a null string rather than an old value when the
  // service answers null, throws or has no host.
  if (out) *out = nullptr;
  return Serve<RBBoolean>("REALGetPropValueString", call, [&](Core &core) -> RBBoolean {
    if (!out || !name) {
      core.Fault("REALGetPropValueString: null property name or result pointer");
      return 0;
    }
    return core.GetPropString(object, name, out) ? 1 : 0;
  });
}

RBBoolean SetPropValueString(REALobject object, const char *name, REALstring value) {
  ServiceCall call = WithText(name);
  call.object = object;
  call.string = value;
  return Serve<RBBoolean>("REALSetPropValueString", call, [&](Core &core) -> RBBoolean {
    // A null name answers 0 without a fault, unlike in the getter.
    return name && core.SetPropString(object, name, value) ? 1 : 0;
  });
}

RBBoolean SetPropValueInteger(REALobject object, const char *name, int64_t value) {
  ServiceCall call = WithText(name);
  call.object = object;
  call.number = value;
  return Serve<RBBoolean>("REALSetPropValueInteger", call, [&](Core &core) -> RBBoolean {
    return name && core.SetPropInteger(object, name, value) ? 1 : 0;
  });
}

void RaiseException(REALobject exception) {
  ServiceCall call;
  call.object = exception;
  Serve<void>("RuntimeRaiseException", call, [&](Core &core) { core.Raise(exception); });
}

uint32_t GetStringEncoding(REALstring s) {
  ServiceCall call;
  call.string = s;
  return Serve<uint32_t>("REALGetStringEncoding", call, [&](Core &core) -> uint32_t {
    HostString *hs = core.strings.Find(s);
    // Find gives null both for a null handle and for one that is not live; only the second is a
    // fault. The 0 answered in both cases is also the Mac Roman value, so a caller cannot tell
    // them apart by it.
    if (!hs) {
      if (s) core.Fault("REALGetStringEncoding: not a live string " + HandleText(s));
      return 0;
    }
    return hs->encoding.load();
  });
}

void LockString(REALstring s) {
  ServiceCall call;
  call.string = s;
  Serve<void>("REALLockString", call, [&](Core &core) { core.LockString(s, false); });
}

void UnlockString(REALstring s) {
  ServiceCall call;
  call.string = s;
  Serve<void>("REALUnlockString", call, [&](Core &core) { core.UnlockString(s, false, "REALUnlockString"); });
}

const char *StringGetCString(REALstring s) {
  ServiceCall call;
  call.string = s;
  return Serve<const char *>("StringGetCString", call, [&](Core &core) -> const char * {
    HostString *hs = core.strings.Find(s);
    if (!hs) {
      if (s) core.Fault("StringGetCString: not a live string " + HandleText(s));
      return nullptr;
    }
    // Points into the string's own buffer, so it holds only while the string is live. Zero bytes
    // follow the text, but one inside the text would end it early for a C reader.
    return hs->data.c_str();
  });
}

int64_t LenB(REALstring s) {
  ServiceCall call;
  call.string = s;
  return Serve<int64_t>(kLenBDeclaration, call, [&](Core &core) -> int64_t {
    HostString *hs = core.strings.Find(s);
    if (!hs) {
      if (s) core.Fault("LenB: not a live string " + HandleText(s));
      return 0;
    }
    // The stored length leaves out the four closing zero bytes: "abc" answers 3 although data
    // holds 7.
    return static_cast<int64_t>(hs->length);
  });
}

void *LoadGlobalMethod(const char *module, const char *declaration) {
  ServiceCall call = WithText(declaration);
  call.pointer = module;
  return Serve<void *>("REALLoadGlobalMethod", call, [&](Core &core) -> void * {
    // The framework's own methods live in no module; only LenB is offered.
    if (module || !declaration || std::strcmp(declaration, kLenBDeclaration) != 0) return nullptr;
    // LenB has no row in the service table, so its absence has to be applied here. In any other
    // mode the caller gets the entry, and Serve applies the mode when LenB is called.
    if (core.services.ModeOf(kLenBDeclaration) == ServiceMode::Absent) return nullptr;
    return LenBEntry();
  });
}

const void *GetStringCFString(REALstring s, RBBoolean flag) {
  ServiceCall call;
  call.string = s;
  // The flag is only logged; the conversion does not depend on it.
  call.flag = flag != 0;
  return Serve<const void *>("REALGetStringCFString", call, [&](Core &core) { return core.CopyCFString(s); });
}

REALstring BuildString(const void *bytes, int32_t length) {
  return Serve<REALstring>(
      "REALBuildString", WithBytes(bytes, length),
      [&](Core &core) -> REALstring {
        // Null bytes with length 0 pass and make an empty string. A negative length must stop
        // here, before the cast to size_t below.
        if (length < 0 || (!bytes && length > 0)) {
          core.Fault("REALBuildString: bad bytes or length " + std::to_string(length));
          return nullptr;
        }
        return core.NewString(bytes, static_cast<size_t>(length), encoding::kBuildStringDefault);
      },
      bytes, length);
}

REALstring BuildStringWithEncoding(const void *bytes, int32_t length, uint32_t enc) {
  ServiceCall call = WithBytes(bytes, length);
  call.encoding = enc;
  return Serve<REALstring>(
      "REALBuildStringWithEncoding", call,
      [&](Core &core) -> REALstring {
        if (length < 0 || (!bytes && length > 0)) {
          core.Fault("REALBuildStringWithEncoding: bad bytes or length " + std::to_string(length));
          return nullptr;
        }
        // The encoding is stored as given; the bytes are neither converted nor checked against it.
        return core.NewString(bytes, static_cast<size_t>(length), enc);
      },
      bytes, length);
}

void SetStringEncoding(REALstring s, uint32_t enc) {
  ServiceCall call;
  call.string = s;
  call.encoding = enc;
  Serve<void>("REALSetStringEncoding", call, [&](Core &core) {
    HostString *hs = core.strings.Find(s);
    if (!hs) {
      // Null is a fault here too, unlike in REALGetStringEncoding.
      core.Fault("REALSetStringEncoding: not a live string " + HandleText(s));
      return;
    }
    // Only the label changes; bytes and length stay as they were. REALConvertString is the service
    // that makes new bytes.
    hs->encoding.store(enc);
  });
}

REALstring ConvertString(REALstring s, uint32_t enc) {
  ServiceCall call;
  call.string = s;
  call.encoding = enc;
  return Serve<REALstring>("REALConvertString", call, [&](Core &core) { return core.ConvertString(s, enc); });
}

struct ServiceRow {
  const char *name;
  void *entry;
};

// Erases the signature so that all entries fit one table. A caller must cast back to the exact
// type before calling.
template <class F>
void *Entry(F f) {
  return reinterpret_cast<void *>(f);
}

// Each name must equal the one its function passes to Serve, or a behaviour configured under that
// name would not reach the call.
const ServiceRow kServices[] = {
    {"REALGetRBVersion", Entry(&GetRBVersion)},
    {"RegisterPluginVersion", Entry(&RegisterPluginVersion)},
    {"PluginRegisterClass", Entry(&RegisterClass)},
    {"PluginRegisterClassExtension", Entry(&RegisterClassExtension)},
    {"PluginRegisterModule", Entry(&RegisterModule)},
    {"PluginRegisterMethod", Entry(&RegisterMethod)},
    {"PluginNewInstance", Entry(&NewInstance)},
    {"REALUnlockObject", Entry(&UnlockObject)},
    {"REALGetPropValueString", Entry(&GetPropValueString)},
    {"REALSetPropValueString", Entry(&SetPropValueString)},
    {"REALSetPropValueInteger", Entry(&SetPropValueInteger)},
    {"RuntimeRaiseException", Entry(&RaiseException)},
    {"REALGetStringEncoding", Entry(&GetStringEncoding)},
    {"REALLockString", Entry(&LockString)},
    {"REALUnlockString", Entry(&UnlockString)},
    {"StringGetCString", Entry(&StringGetCString)},
    {"REALLoadGlobalMethod", Entry(&LoadGlobalMethod)},
    {"REALGetStringCFString", Entry(&GetStringCFString)},
    {"REALBuildString", Entry(&BuildString)},
    {"REALBuildStringWithEncoding", Entry(&BuildStringWithEncoding)},
    {"REALSetStringEncoding", Entry(&SetStringEncoding)},
    {"REALConvertString", Entry(&ConvertString)},
};

}  // namespace

void *ServiceEntry(const char *name) {
  for (const ServiceRow &row : kServices) {
    // The match is exact and case-sensitive, and strcmp needs a name that is not null.
    if (std::strcmp(row.name, name) == 0) return row.entry;
  }
  return nullptr;
}

void *LenBEntry() { return Entry(&LenB); }

extern "C" void *HostsimResolve(const char *name) {
  Core *core = CurrentCore();
  if (!core || !name) return nullptr;
  // Goes through the host rather than straight to the table, so the current host decides the
  // answer.
  return core->Resolve(name);
}

}  // namespace hostsim::detail
