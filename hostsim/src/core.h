// Internal state of one simulated host: logs, registries, objects, strings and
// service behaviour. Every public Host call and every service lands here.
#ifndef HOSTSIM_SRC_CORE_H
#define HOSTSIM_SRC_CORE_H

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostsim/host.h"
#include "lock_count.h"
#include "logs.h"

namespace hostsim::detail {

enum class HostClassKind { None, Application, ConsoleApplication, FolderItem, Exception };

struct ClassEntry {
  ClassCopy copy;  // as registered (host classes: made up by the host)
  HostClassKind hostKind = HostClassKind::None;
};

struct ObjectInfo;

// The 48 bytes every object handle points to; the class chain's data follows.
struct ObjectHeader {
  uint64_t magic;
  ObjectInfo *info;
  uint64_t reserved[4];
};
static_assert(sizeof(ObjectHeader) == kREALObjectHeaderSize, "object header size");

// A property value of a host-class object (strings hold a host lock).
struct PropertyValue {
  bool isString = true;
  REALstring string = nullptr;
  int64_t integer = 0;
};

struct ObjectInfo {
  Core *core = nullptr;
  ObjectHeader *header = nullptr;
  std::vector<const ClassEntry *> chain;  // base first
  std::vector<size_t> dataOffsets;        // per chain entry, from the handle
  LockCount locks;
  std::map<std::string, PropertyValue> properties;  // guarded by Core::objectsMutex_
  std::string folderPath;                           // FolderItem: absolute path
  bool folderIsDirectory = false;
  uint64_t serial = 0;
};

// The data of CFObjectKQZ, the sibling family's base class, as the sibling
// plug-in lays it out: the held reference, then its type tag.
struct CFObjectData {
  const void *ref;
  uint64_t reserved;
  uint64_t tag;
};
static_assert(sizeof(CFObjectData) == 24, "CFObjectData layout");

// The wrapper data of an object of the sibling family, or null for any other.
CFObjectData *WrapperDataOf(const ObjectInfo *info);

struct HostString {
  uint64_t magic;
  std::string data;  // the bytes, then four zero bytes
  size_t length = 0;
  std::atomic<uint32_t> encoding{0};
  LockCount locks;
  uint64_t serial = 0;
};

// A host-code call in progress on this thread: a raise lands in it.
struct CallFrame {
  Core *core = nullptr;
  std::optional<RaisedException> raised;
};

// A callable member found for a call.
struct Member {
  const MethodCopy *method = nullptr;
  const PropertyCopy *property = nullptr;
  REALproc function = nullptr;
  const Declaration *declaration = nullptr;
  size_t skip = 0;  // declared parameters that host code does not pass (the extends one)
};

// Every lock is taken inside: callers (Host, the services) use the methods.
class Core : public std::enable_shared_from_this<Core> {
 public:
  explicit Core(HostConfig config);
  ~Core();
  void Start();     // registers host classes and the sibling family
  void Shutdown();  // destroys what is alive

  // Config and services.
  const HostConfig config;
  void SetService(const std::string &service, ServiceBehaviour behaviour);
  ServiceMode ModeOf(const std::string &service) const;
  // Counts one call of the service; false: it answers null; throws: it throws.
  bool Admit(const char *service);
  void *Resolve(const char *name);
  void LogCall(ServiceCall call);

  Logs logs;
  void Fault(std::string text);  // dropped while shutting down

  // Registrations.
  void RegisterClass(const REALclassDefinition *def, bool extension, bool sibling);
  void RegisterHostClass(ClassEntry entry);
  void RegisterModule(const REALmoduleDefinition *def);
  void RegisterMethod(const REALmethodDefinition *def);
  void RegisterPluginVersion(int32_t version);
  int BeginLoad();  // the number of the load that starts
  std::vector<Registration> Registrations() const;
  std::vector<std::string> RegistrationErrors() const;
  std::optional<int32_t> PluginVersion() const;
  std::vector<ClassCopy> SiblingClasses() const;
  std::optional<ClassCopy> ClassNamed(std::string_view name) const;
  std::optional<ModuleCopy> ModuleNamed(std::string_view name) const;

  // Objects.
  ObjectInfo *InfoOf(REALobject object) const;  // null (and no fault) when not live
  // One lock for the caller: the plug-in's, or host code's when `forHostCode`.
  REALobject NewInstance(std::string_view className, std::string *why, bool forHostCode = false);
  void UnlockByPlugin(REALobject object);
  void ReleaseByHostCode(REALobject object);
  Object HandOverObject(REALobject object, const char *what);  // a plug-in lock becomes host code's
  Object HostObject(REALobject object);                        // takes a new lock for host code
  void Destroy(ObjectInfo *info);
  bool IsA(const ObjectInfo *info, std::string_view className) const;
  bool GetPropString(REALobject object, const char *name, REALstring *out);
  bool SetPropString(REALobject object, const char *name, REALstring value);
  bool SetPropInteger(REALobject object, const char *name, int64_t value);
  void Raise(REALobject exception);
  bool SetHostStringProperty(REALobject object, const std::string &name, REALstring value);  // host code
  bool SetHostIntegerProperty(REALobject object, const std::string &name, int64_t value);    // host code
  std::optional<int64_t> IntegerProperty(REALobject object, const std::string &name) const;
  void SetFolder(REALobject item, const std::string &absolutePath);  // a FolderItem's file
  size_t LiveObjectCount() const;

  // Strings.
  HostString *StringOf(REALstring s) const;                                   // null when not live
  REALstring NewString(const void *bytes, size_t length, uint32_t encoding);  // one lock
  void LockString(REALstring s, bool byHostCode);
  void UnlockString(REALstring s, bool byHostCode, const char *service);
  String HandOverString(REALstring s, const char *what);
  String HostStringRef(REALstring s);  // takes a new lock for host code
  REALstring ConvertString(REALstring s, uint32_t encoding);
  const void *CopyCFString(REALstring s);
  size_t LiveStringCount() const;

  // Calls.
  CallResult CallShared(std::string_view className, std::string_view method, const std::vector<Arg> &args);
  CallResult CallMethod(REALobject self, std::string_view method, const std::vector<Arg> &args);
  CallResult CallGlobal(std::string_view name, const std::vector<Arg> &args);
  CallResult AccessProperty(std::string_view module, std::string_view property, const Arg *value);
  Object NewObjectForHostCode(std::string_view className);

  // Audit.
  void Watch(const void *ref, std::string label);
  void Unwatch(const void *ref);
  Audit MakeAudit() const;

 private:
  const ClassEntry *FindClass(std::string_view name) const;  // under registryMutex_
  bool StoreStringProperty(ObjectInfo *info, const std::string &name, REALstring value, bool create);
  CallResult InvokeFunction(REALproc function, const Declaration &declaration, size_t skip, REALobject self,
                            const std::vector<Arg> &args, const std::string &text);
  CallResult Choose(const std::vector<Member> &candidates, std::string_view name, REALobject self,
                    const std::vector<Arg> &args);
  bool ArgMatches(const Arg &arg, const Parameter &param) const;
  long WrappersHolding(const void *ref) const;

  struct ServiceState {
    ServiceBehaviour behaviour;
    int64_t calls = 0;  // since the behaviour was set
  };
  mutable std::mutex configMutex_;
  std::map<std::string, ServiceState, std::less<>> serviceStates_;

  mutable std::mutex registryMutex_;
  std::vector<Registration> registrations_;
  std::vector<std::string> registrationErrors_;
  std::deque<ClassEntry> classes_;                                   // stable addresses
  std::unordered_map<std::string, const ClassEntry *> classByName_;  // lower-case name
  std::deque<ClassCopy> extensions_;
  std::deque<ModuleCopy> modules_;
  std::deque<MethodCopy> globalMethods_;
  std::optional<int32_t> pluginVersion_;
  int currentLoad_ = 0;

  mutable std::mutex objectsMutex_;
  std::unordered_set<const void *> liveObjects_;
  std::atomic<uint64_t> nextSerial_{1};

  mutable std::mutex stringsMutex_;
  std::unordered_set<const void *> liveStrings_;

  mutable std::mutex watchMutex_;
  struct Watched {
    std::string label;
    long baseline = 0;
    long wrappersAtWatch = 0;
  };
  std::map<const void *, Watched> watches_;
  long cfLiveAtStart_ = 0;

  bool shuttingDown_ = false;
};

// The host that services answer for on this thread.
Core *CurrentCore();
// Makes `core` current on this thread for the scope, with a call frame when asked.
class Enter {
 public:
  explicit Enter(Core *core, CallFrame *frame = nullptr);
  ~Enter();
  Enter(const Enter &) = delete;
  Enter &operator=(const Enter &) = delete;

 private:
  Core *previousCore_;
  CallFrame *previousFrame_;
};
CallFrame *CurrentFrame();
Core *SwapCurrent(Core *core);  // returns the thread's previous current host
void RegisterAliveCore(Core *core);
void UnregisterAliveCore(Core *core);

// The service table: name to entry point (null for names the host does not know).
void *ServiceEntry(const char *name);
void *LenBEntry();
extern "C" void *HostsimResolve(const char *name);

// Keeps a received record reachable for the life of the process.
void KeepForever(const void *pointer);

// Copies of received records.
MethodCopy CopyMethod(const REALmethodDefinition &def);
PropertyCopy CopyProperty(const REALproperty &def);
EnumCopy CopyEnum(const REALenum &def);

// Sibling family.
void RegisterSiblingFamily(Core &core);
void RegisterHostClasses(Core &core);

// Encoding conversion (ICU); nullopt when a known conversion fails outright.
std::optional<std::string> ConvertBytes(const std::string &bytes, uint32_t from, uint32_t to);
bool IsKnownEncoding(uint32_t encoding);

// Loading.
struct LoadedFile {
  std::string error;
  std::string copyPath;
  REALPluginMainProc entry = nullptr;
};
LoadedFile LoadPluginFile(const std::string &path);

std::string Lower(std::string_view s);
std::string FileURL(const std::string &path, bool isDirectory);
std::string HandleText(const void *handle);

inline constexpr uint64_t kObjectMagic = 0x4F424A4B515A484FULL;
inline constexpr uint64_t kStringMagic = 0x5354524B515A484FULL;

}  // namespace hostsim::detail

#endif
