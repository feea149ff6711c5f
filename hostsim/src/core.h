// One simulated host: its life cycle and the calls that cross tables or run
// plug-in code. The member tables (logs, registry, objects, strings, watches,
// service states) each own their lock; Host and the services reach them
// directly for what one table answers alone.
#ifndef HOSTSIM_SRC_CORE_H
#define HOSTSIM_SRC_CORE_H

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host.h"
#include "logs.h"
#include "object_table.h"
#include "registry.h"
#include "service_states.h"
#include "string_table.h"
#include "watches.h"

namespace hostsim::detail {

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

// No lock of its own: each table takes its lock inside. Where one step holds
// two, the objects' lock comes before the strings'.
class Core : public std::enable_shared_from_this<Core> {
 public:
  explicit Core(HostConfig config);
  ~Core();
  void Start();     // registers host classes and the sibling family
  void Shutdown();  // destroys what is alive

  const HostConfig config;
  Logs logs;
  Registry registry;
  ObjectTable objects;
  StringTable strings;
  Watches watches;
  ServiceStates services;

  void *Resolve(const char *name);
  void LogCall(ServiceCall call);
  void Fault(std::string text);  // dropped while shutting down

  // Objects.
  // One lock for the caller: the plug-in's, or host code's when `forHostCode`.
  REALobject NewInstance(std::string_view className, std::string *why, bool forHostCode = false);
  void UnlockByPlugin(REALobject object);
  void ReleaseByHostCode(REALobject object);
  Object HandOverObject(REALobject object, const char *what);  // a plug-in lock becomes host code's
  Object HostObject(REALobject object);                        // takes a new lock for host code
  void Destroy(ObjectInfo *info);
  bool GetPropString(REALobject object, const char *name, REALstring *out);
  bool SetPropString(REALobject object, const char *name, REALstring value);
  bool SetPropInteger(REALobject object, const char *name, int64_t value);
  void Raise(REALobject exception);
  bool SetHostStringProperty(REALobject object, const std::string &name, REALstring value);  // host code
  bool SetHostIntegerProperty(REALobject object, const std::string &name, int64_t value);    // host code
  void SetFolder(REALobject item, const std::string &absolutePath);  // a FolderItem's file

  // Strings.
  REALstring NewString(const void *bytes, size_t length, uint32_t encoding);  // one lock
  void LockString(REALstring s, bool byHostCode);
  void UnlockString(REALstring s, bool byHostCode, const char *service);
  String HandOverString(REALstring s, const char *what);
  String HostStringRef(REALstring s);  // takes a new lock for host code
  REALstring ConvertString(REALstring s, uint32_t encoding);
  const void *CopyCFString(REALstring s);

  // Calls.
  CallResult CallShared(std::string_view className, std::string_view method, const std::vector<Arg> &args);
  CallResult CallMethod(REALobject self, std::string_view method, const std::vector<Arg> &args);
  CallResult CallGlobal(std::string_view name, const std::vector<Arg> &args);
  CallResult AccessProperty(std::string_view module, std::string_view property, const Arg *value);
  Object NewObjectForHostCode(std::string_view className);

  // Audit.
  void Watch(const void *ref, std::string label);
  Audit MakeAudit() const;

 private:
  bool StoreStringProperty(ObjectInfo *info, const std::string &name, REALstring value, bool create);
  CallResult InvokeFunction(REALproc function, const Declaration &declaration, size_t skip, REALobject self,
                            const std::vector<Arg> &args, const std::string &text);
  CallResult Choose(const std::vector<Member> &candidates, std::string_view name, REALobject self,
                    const std::vector<Arg> &args);
  bool ArgMatches(const Arg &arg, const Parameter &param) const;
  long WrappersHolding(const void *ref) const;

  std::atomic<uint64_t> nextSerial_{1};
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

}  // namespace hostsim::detail

#endif
