// The benchmarks' minimal host: string services over caller-owned bytes, build
// services that hand back one string, and plain heap objects for wrappers.
#include "bench/bench_host.h"

#include <cstdlib>
#include <cstring>

#include "bundle/cf_object.h"
#include "frame/state.h"

namespace benchhost {
namespace {

// Every build writes over this one log, and the string handed back lives inside it. A handle from
// an earlier build therefore shows the text of the latest one.
BuildLog gBuilds;
double gVersion = 2020.0;

// A wrapper object: the host's header (class name first), then CFObjectData.
struct Object {
  const char *className;
  // Pads the header to its full size after the class name pointer, so that data starts at the
  // offset asserted below.
  char rest[kREALObjectHeaderSize - sizeof(const char *)];
  CFObjectData data;
};
static_assert(offsetof(Object, data) == kCFObjectDataOffset, "instance data follows the header");

// A plain cast with no null check: the handle must come from AsHandle, as the ones the build
// services return do.
String *Str(REALstring s) { return reinterpret_cast<String *>(s); }
Object *Obj(REALobject o) { return reinterpret_cast<Object *>(o); }

double GetRBVersion() { return gVersion; }
uint32_t GetStringEncoding(REALstring s) { return Str(s)->encoding; }
// This host never converts: the plug-in always reads the bytes itself.
const void *GetStringCFString(REALstring, RBBoolean) { return nullptr; }
// Locks are only counted. No count frees a String, because its storage and its bytes belong to
// others.
void LockString(REALstring s) { ++Str(s)->locks; }
void UnlockString(REALstring s) { --Str(s)->locks; }
const char *StringGetCString(REALstring s) { return static_cast<const char *>(Str(s)->bytes); }
int64_t LenB(REALstring s) { return Str(s)->count; }
// The method is picked by its declaration, not its name, and the text must match to the space. Any
// other declaration gives null.
void *LoadGlobalMethod(const char *, const char *declaration) {
  if (std::strcmp(declaration, "LenB( s as string ) as integer") != 0) return nullptr;
  return reinterpret_cast<void *>(&LenB);
}

// Keeps the pointer and copies no bytes, so the caller's buffer must outlive every use of the
// returned string. The lock count of the shared string is left as it was.
REALstring Built(const void *bytes, int32_t length, uint32_t encoding) {
  gBuilds.lastBytes = bytes;
  gBuilds.lastLength = length;
  gBuilds.lastEncoding = encoding;
  ++gBuilds.builds;
  // The built string stands for the text it was given, so a conversion of it
  // reports the same length.
  gBuilds.built.bytes = bytes;
  gBuilds.built.count = length;
  gBuilds.built.encoding = encoding;
  return AsHandle(gBuilds.built);
}
REALstring BuildString(const void *bytes, int32_t length) { return Built(bytes, length, 0); }
REALstring BuildStringWithEncoding(const void *bytes, int32_t length, uint32_t encoding) {
  return Built(bytes, length, encoding);
}
void SetStringEncoding(REALstring s, uint32_t encoding) { Str(s)->encoding = encoding; }
// Relabels the bytes without converting them: 5 bytes in one encoding come back as the same 5
// bytes marked with the other. The source may be the shared built string itself, since its fields
// are read before Built writes them. Its count must fit in an int32_t.
REALstring ConvertString(REALstring s, uint32_t encoding) {
  if (s == nullptr) return nullptr;
  return Built(Str(s)->bytes, static_cast<int32_t>(Str(s)->count), encoding);
}

REALobject NewInstance(const char *className) {
  // Zeroed memory leaves ref null, which UnlockObject relies on to skip the release for an object
  // that was never given a reference.
  auto *object = static_cast<Object *>(std::calloc(1, sizeof(Object)));
  if (object == nullptr) return nullptr;
  // Only the pointer is kept, so the name must outlive the object; ClassOf hands the same pointer
  // back.
  object->className = className;
  object->data.tag = kCFObjectTag;
  return reinterpret_cast<REALobject>(object);
}
// Objects have no lock count here: the first unlock frees the object, and a second one on the same
// handle would touch freed memory.
void UnlockObject(REALobject o) {
  if (o == nullptr) return;
  // The reference is stored inside the object, so it is released before the memory goes.
  if (Obj(o)->data.ref != nullptr) CFRelease(Obj(o)->data.ref);
  std::free(Obj(o));
}

struct Service {
  const char *name;
  void *entry;
};

template <typename F>
void *Entry(F *f) {
  return reinterpret_cast<void *>(f);
}

// Names are compared as whole strings, so each must be spelled exactly as the caller asks for it.
// Entry drops the function's type, and the caller has to cast back to the matching one.
const Service kServices[] = {
    {"REALGetRBVersion", Entry(&GetRBVersion)},
    {"REALGetStringEncoding", Entry(&GetStringEncoding)},
    {"REALGetStringCFString", Entry(&GetStringCFString)},
    {"REALLockString", Entry(&LockString)},
    {"REALUnlockString", Entry(&UnlockString)},
    {"StringGetCString", Entry(&StringGetCString)},
    {"REALLoadGlobalMethod", Entry(&LoadGlobalMethod)},
    {"REALBuildString", Entry(&BuildString)},
    {"REALBuildStringWithEncoding", Entry(&BuildStringWithEncoding)},
    {"REALSetStringEncoding", Entry(&SetStringEncoding)},
    {"REALConvertString", Entry(&ConvertString)},
    {"PluginNewInstance", Entry(&NewInstance)},
    {"REALUnlockObject", Entry(&UnlockObject)},
};

void *Resolve(const char *name) {
  for (const Service &service : kServices)
    if (std::strcmp(service.name, name) == 0) return service.entry;
  return nullptr;
}

}  // namespace

void Install(double version) {
  gResolver = &Resolve;
  SetVersion(version);
}

// The version lives in two places, the service's answer and the frame's own variable. Setting both
// here keeps them from disagreeing.
void SetVersion(double version) {
  gVersion = version;
  rbversion = version;
}

BuildLog &Builds() { return gBuilds; }

// The wrapper takes a retain of its own and the caller still owns cf. If the allocation fails,
// nothing is retained.
REALobject NewWrapper(CFTypeRef cf) {
  REALobject object = NewInstance("CFObjectKQZ");
  if (object != nullptr && cf != nullptr) Obj(object)->data.ref = CFRetain(cf);
  return object;
}

void Unlock(REALobject object) { UnlockObject(object); }

// The reference is borrowed: it is good only until the wrapper is unlocked, unless the caller
// retains it.
CFTypeRef RefOf(REALobject object) { return object == nullptr ? nullptr : Obj(object)->data.ref; }

const char *ClassOf(REALobject object) { return object == nullptr ? nullptr : Obj(object)->className; }

}  // namespace benchhost
