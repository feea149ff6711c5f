// Host objects: the 48-byte header and the class chain's data, constructors
// base first, destructors derived first, lock counts split between the plug-in
// and host code, host-class properties, and raised exceptions. The tables keep
// them; this is what happens to them.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core.h"

namespace hostsim::detail {
namespace {

// Carries an object from creation to destruction and serves its properties in between. NewInstance
// resolves the class chain, lays out one zeroed block, puts the object in the table and runs the
// constructors. Locks are then dropped through FinishDrop, whose last drop leads to Destroy.
// Property reads and writes run inside ObjectTable::Edit, whose lock is not to be taken twice, so
// string releases and lookups in the table happen outside it.
constexpr int kMaxChainDepth = 64;
constexpr size_t kDataAlignment = 8;

enum class ChainFound { Whole, Missing, TooDeep };

// Rounds n up to a multiple of a by integer division: AlignUp(61, 8) is 68 / 8 * 8 = 64, and 64
// stays 64.
size_t AlignUp(size_t n, size_t a) { return (n + a - 1) / a * a; }

// Runs one instance procedure of plug-in code; nothing it throws reaches host code.
void RunInstanceProc(Core &core, REALinstanceProc proc, REALobject object, const char *what,
                     const std::string &className) {
  try {
    proc(object);
  } catch (...) {
    // The fault is recorded and control returns normally, so the remaining constructors or
    // destructors in the chain still run.
    core.Fault(std::string("an exception escaped into the host from the ") + what + " of " + className);
  }
}

// A live object for a service call, or null with the fault recorded.
ObjectInfo *LiveObject(Core &core, REALobject object, const std::string &service) {
  ObjectInfo *info = core.objects.InfoOf(object);
  if (!info) core.Fault(service + ": not a live object " + HandleText(object));
  return info;
}

// The end of a dropped lock: the last one destroys the object.
void FinishDrop(Core &core, ObjectInfo *info, LockCount::Drop drop, const std::string &notHeld) {
  switch (drop) {
    case LockCount::Drop::NotHeld:
      core.Fault(notHeld);
      return;
    case LockCount::Drop::Last:
      // Deletes info, so neither this function nor its callers may touch it afterwards.
      core.Destroy(info);
      return;
    case LockCount::Drop::Done:
      return;
  }
}

}  // namespace

// Stores `value` in a string property (made when `create`), taking the
// property's own hold on it and giving up the one on the string it replaces.
bool Core::StoreStringProperty(ObjectInfo *info, const std::string &name, REALstring value, bool create) {
  REALstring old = nullptr;
  const bool stored = objects.Edit(info, [&](ObjectInfo &edited) {
    auto it = edited.properties.find(Lower(name));
    if (it == edited.properties.end()) {
      // An unknown name fails before any lock is taken on the value, so there is nothing to undo.
      if (!create) return false;
      it = edited.properties.emplace(Lower(name), PropertyValue{true, nullptr, 0}).first;
    }
    if (!it->second.isString) return false;
    // The new hold comes before the old one is given up. Storing the string already there takes
    // its count from 1 to 2 and back to 1, where the other order would drop it to 0. A non-null
    // value must be live, as the result of Find is used at once.
    if (value) strings.Find(value)->locks.AddHostCode();
    old = std::exchange(it->second.string, value);
    return true;
  });
  // Released only after Edit has returned, so the table lock is not held while a string may go
  // away.
  if (old) UnlockString(old, true, "property release");
  return stored;
}

// The new object starts with one lock, counted for host code or for the plug-in as forHostCode
// says. On failure the result is null; a missing class or superclass and exhausted memory are
// explained through why, while an overlong chain is recorded as a fault instead.
REALobject Core::NewInstance(std::string_view className, std::string *why, bool forHostCode) {
  auto info = std::make_unique<ObjectInfo>();
  const ChainFound found = registry.Read([&](const Registry::State &state) {
    const ClassEntry *entry = state.FindClass(className);
    if (!entry) {
      if (why) *why = "no class named " + std::string(className);
      return ChainFound::Missing;
    }
    for (int depth = 0; entry; ++depth) {
      // Stops circular superclasses. Depths 0 to 63 admit 64 classes; a chain that still names a
      // superclass after the 64th, as A and B naming each other do, ends here.
      if (depth == kMaxChainDepth) return ChainFound::TooDeep;
      // The walk goes from the class up to its base, so inserting at the front leaves the base
      // first, the order the constructors need.
      info->chain.insert(info->chain.begin(), entry);
      const std::string &super = entry->copy.superName;
      if (super.empty()) break;
      const ClassEntry *next = state.FindClass(super);
      if (!next) {
        // The sibling plug-in that would provide it is not loaded: no instance, as a host does.
        if (why) *why = "superclass " + super + " is not registered";
        return ChainFound::Missing;
      }
      entry = next;
    }
    return ChainFound::Whole;
  });
  if (found == ChainFound::TooDeep)
    Fault("class " + std::string(className) + ": superclass chain too deep or circular");
  if (found != ChainFound::Whole) return nullptr;
  // Each class's data starts at a multiple of 8 after the header. With data sizes 24, 5 and 8 the
  // offsets are 48, 72 and 80 (77 rounded up); the end, 88, becomes a 96-byte block.
  size_t offset = kREALObjectHeaderSize;
  for (const ClassEntry *c : info->chain) {
    offset = AlignUp(offset, kDataAlignment);
    info->dataOffsets.push_back(offset);
    offset += static_cast<size_t>(c->copy.dataSize);
  }
  // calloc matters: constructors find their instance data filled with zero bytes.
  auto *header = static_cast<ObjectHeader *>(std::calloc(1, AlignUp(offset, 16)));
  if (!header) {
    if (why) *why = "out of memory";
    return nullptr;
  }
  header->magic = kObjectMagic;
  header->info = info.get();
  info->core = this;
  info->header = header;
  info->serial = nextSerial_++;
  if (forHostCode) {
    info->locks.AddHostCode();
  } else {
    info->locks.AddPlugin();
  }
  // Ownership passes from the unique_ptr to the object itself; Destroy frees both the info and the
  // block.
  ObjectInfo *raw = info.release();
  REALobject object = reinterpret_cast<REALobject>(header);
  const ClassEntry *most = raw->chain.back();
  if (most->hostKind == HostClassKind::Exception) {
    REALstring empty = NewString("", 0, encoding::kUTF8);
    strings.Find(empty)->locks.PluginToHostCode();  // the property holds it
    // Written without Edit because the object is not in the table yet, so no lookup can reach it.
    raw->properties["message"] = {true, empty, 0};
    raw->properties["errornumber"] = {false, nullptr, 0};
  }
  // Must come before the constructors: a service they call on their own object goes through
  // LiveObject, which would otherwise record a fault.
  objects.Add(object);
  Enter enter(this);
  for (const ClassEntry *c : raw->chain) {
    if (c->copy.constructor) RunInstanceProc(*this, c->copy.constructor, object, "constructor", c->copy.name);
  }
  return object;
}

void Core::Destroy(ObjectInfo *info) {
  REALobject object = reinterpret_cast<REALobject>(info->header);
  Enter enter(this);
  // The object is still in the table here, so destructors can read and set its properties.
  for (auto it = info->chain.rbegin(); it != info->chain.rend(); ++it) {
    const ClassEntry *c = *it;
    if (c->copy.destructor) RunInstanceProc(*this, c->copy.destructor, object, "destructor", c->copy.name);
  }
  // The handle stops being live at this point. Remove has let go of the table lock by the time the
  // loop body unlocks the strings.
  for (auto &[name, value] : objects.Remove(object)) {
    if (value.isString && value.string) UnlockString(value.string, true, "property release");
  }
  // The block goes first because its address is kept in info.
  std::free(info->header);
  delete info;
}

void Core::UnlockByPlugin(REALobject object) {
  ObjectInfo *info = LiveObject(*this, object, "REALUnlockObject");
  if (!info) return;
  // The message is built before FinishDrop starts, while info still exists, since a last drop
  // deletes it.
  FinishDrop(*this, info, info->locks.DropPlugin(),
             "REALUnlockObject: the plug-in holds no lock on " + info->chain.back()->copy.name + " " +
                 HandleText(object));
}

void Core::ReleaseByHostCode(REALobject object) {
  ObjectInfo *info = objects.InfoOf(object);
  if (!info) {
    // A null handle is ignored without a fault; only a non-null one that is not live is recorded.
    if (object) Fault("host code released an object that is not live " + HandleText(object));
    return;
  }
  FinishDrop(*this, info, info->locks.DropHostCode(),
             "host code released " + info->chain.back()->copy.name + " without holding a lock on it");
}

// Turns the plug-in's lock into a host lock rather than adding one, so a returned object keeps its
// total count.
Object Core::HandOverObject(REALobject object, const char *what) {
  if (!object) return Object();
  ObjectInfo *info = objects.InfoOf(object);
  if (!info) {
    Fault(std::string(what) + " returned a handle that is not a live object " + HandleText(object));
    return Object();
  }
  if (!info->locks.PluginToHostCode()) {
    Fault(std::string(what) + " returned " + info->chain.back()->copy.name + " without a lock for host code");
    // The plug-in had no lock to give, so a new host lock is added after the fault and the
    // returned Object still has one to stand for.
    info->locks.AddHostCode();
  }
  return Object(weak_from_this(), object);
}

// Unlike HandOverObject, this adds a host lock and leaves the plug-in's count alone. A null or
// dead handle gives an empty Object with no fault.
Object Core::HostObject(REALobject object) {
  ObjectInfo *info = objects.InfoOf(object);
  if (!info) return Object();
  info->locks.AddHostCode();
  return Object(weak_from_this(), object);
}

bool Core::GetPropString(REALobject object, const char *name, REALstring *out) {
  ObjectInfo *info = LiveObject(*this, object, std::string("REALGetPropValueString(\"") + name + "\")");
  if (!info) return false;
  enum class Found { Value, NotString, None };
  const std::string key = Lower(name);
  std::string folderPath;
  bool folderIsDirectory = false;
  const Found found = objects.Edit(info, [&](ObjectInfo &edited) {
    auto it = edited.properties.find(key);
    if (it == edited.properties.end()) {
      folderPath = edited.folderPath;
      folderIsDirectory = edited.folderIsDirectory;
      return Found::None;
    }
    if (!it->second.isString) return Found::NotString;
    // The caller's lock is taken while the table lock is held; otherwise another thread could
    // replace the string and drop the property's hold first. A property holding null still counts
    // as found and answers true.
    if (it->second.string) strings.Find(it->second.string)->locks.AddPlugin();
    *out = it->second.string;
    return Found::Value;
  });
  if (found != Found::None) return found == Found::Value;
  // Paths are worked out only when no stored property has the name, from the copies made under the
  // lock. The new string is created after that lock is released.
  if (info->chain.back()->hostKind != HostClassKind::FolderItem) return false;
  std::string text;
  if (key == "nativepath") {
    text = folderPath;
  } else if (key == "urlpath") {
    text = FileURL(folderPath, folderIsDirectory);
  } else {
    return false;
  }
  *out = NewString(text.data(), text.size(), encoding::kUTF8);
  return true;
}

bool Core::SetPropString(REALobject object, const char *name, REALstring value) {
  const std::string service = std::string("REALSetPropValueString(\"") + name + "\")";
  ObjectInfo *info = LiveObject(*this, object, service);
  if (!info) return false;
  // Checked here because StoreStringProperty relies on a live string. Null passes and empties the
  // property.
  if (value && !strings.Find(value)) {
    Fault(service + ": not a live string " + HandleText(value));
    return false;
  }
  // The plug-in can only change string properties that exist; an unknown name or an integer
  // property gives false.
  return StoreStringProperty(info, name, value, false);
}

bool Core::SetHostStringProperty(REALobject object, const std::string &name, REALstring value) {
  ObjectInfo *info = objects.InfoOf(object);
  // Classes that came through RegisterClass carry the kind None, so their objects are refused;
  // only instances of the host's own kinds can gain properties this way.
  if (!info || info->chain.back()->hostKind == HostClassKind::None) return false;
  return StoreStringProperty(info, name, value, true);
}

bool Core::SetPropInteger(REALobject object, const char *name, int64_t value) {
  ObjectInfo *info = LiveObject(*this, object, std::string("REALSetPropValueInteger(\"") + name + "\")");
  if (!info) return false;
  return objects.Edit(info, [&](ObjectInfo &edited) {
    auto it = edited.properties.find(Lower(name));
    // Never creates a property or changes its type.
    if (it == edited.properties.end() || it->second.isString) return false;
    it->second.integer = value;
    return true;
  });
}

void Core::Raise(REALobject exception) {
  ObjectInfo *info = LiveObject(*this, exception, "RuntimeRaiseException");
  if (!info) return;
  RaisedException raised;
  raised.className = info->chain.back()->copy.name;
  // A class outside the exception family is recorded as a fault, yet the raise goes ahead.
  if (!IsA(info, "RuntimeException"))
    Fault("RuntimeRaiseException: " + raised.className + " is not an exception class");
  objects.Edit(info, [&](ObjectInfo &edited) {
    auto message = edited.properties.find("message");
    if (message != edited.properties.end() && message->second.string) {
      HostString *hs = strings.Find(message->second.string);
      std::string bytes = hs->bytes();
      // Bytes that cannot be converted to UTF-8 are kept as they are rather than losing the
      // message.
      raised.message = ConvertBytes(bytes, hs->encoding.load(), encoding::kUTF8).value_or(bytes);
    }
    auto number = edited.properties.find("errornumber");
    if (number != edited.properties.end()) raised.errorNumber = number->second.integer;
  });
  std::string text = raised.className + ": " + (raised.message ? *raised.message : std::string("(nil)"));
  CallFrame *frame = CurrentFrame();
  // A call keeps its first exception. Later raises in the same call, and raises outside any call
  // of this host, end up in the log.
  if (frame && frame->core == this && !frame->raised) {
    // Takes a host lock, so the exception outlives the plug-in's own unlock. It looks the object
    // up in the table, so it must stay outside the Edit above.
    raised.object = HostObject(exception);
    frame->raised = std::move(raised);
    return;
  }
  logs.AddRaisedOutside(frame && frame->core == this ? text + " (after the call had raised already)" : text);
}

bool Core::SetHostIntegerProperty(REALobject object, const std::string &name, int64_t value) {
  ObjectInfo *info = objects.InfoOf(object);
  if (!info || info->chain.back()->hostKind == HostClassKind::None) return false;
  return objects.Edit(info, [&](ObjectInfo &edited) {
    PropertyValue &slot = edited.properties[Lower(name)];
    // A slot just made by the lookup is a string property holding null, so it passes and becomes
    // an integer. A slot that holds a string is refused, since overwriting it would lose the hold.
    if (slot.isString && slot.string) return false;
    slot.isString = false;
    slot.integer = value;
    return true;
  });
}

void Core::SetFolder(REALobject item, const std::string &absolutePath) {
  ObjectInfo *info = objects.InfoOf(item);
  if (!info) return;
  struct stat st {};
  // Asked before Edit, so the table lock is not held during a file system call. A path that does
  // not exist counts as no directory.
  const bool isDirectory = stat(absolutePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  objects.Edit(info, [&](ObjectInfo &edited) {
    edited.folderPath = absolutePath;
    edited.folderIsDirectory = isDirectory;
  });
}

}  // namespace hostsim::detail
