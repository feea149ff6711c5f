// The simulated plug-in host: loads a plug-in file afresh, answers its service
// look-ups, keeps what it registers, owns objects and strings with lock counts,
// calls registered members the way host code does, and audits a scenario.
//
//   hostsim::Host host(hostsim::HostConfig{}.withVersion(2015.0));
//   auto loaded = host.load(KQZ_PLUGIN_PATH);           // loaded.ok, loaded.error
//   auto main = host.callShared("CFBundleKQZ", "MainBundle");
//   auto url = host.callMethod(main.object, "URL");     // url.object holds a lock
//   CFTypeRef ref = host.cfRef(url.object.get());
//   main = {}; url = {};                                // host code lets go
//   EXPECT_TRUE(host.audit().clean()) << host.audit().text();
//
// Services are plain C functions; they act on the host that is current on the
// calling thread. Every Host call that enters plug-in code makes its host
// current for that call; `CurrentHost` does the same for code that calls a
// statically linked plug-in directly. Without either, the most recently created
// host that is still alive answers.
#ifndef HOSTSIM_HOST_H
#define HOSTSIM_HOST_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostsim/config.h"
#include "hostsim/declaration.h"
#include "hostsim/records.h"
#include "platform/host_records.h"

namespace hostsim {

namespace detail {
class Core;

// One lock of host code on a host handle: moved, never copied, and dropped
// once through `Owner::Drop` when it goes.
template <typename Handle, typename Owner>
class HostHold {
 public:
  HostHold() = default;
  ~HostHold() { reset(); }
  HostHold(HostHold &&other) noexcept
      : core_(std::move(other.core_)), handle_(std::exchange(other.handle_, nullptr)) {}
  HostHold &operator=(HostHold &&other) noexcept {
    if (this != &other) {
      reset();
      core_ = std::move(other.core_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  HostHold(const HostHold &) = delete;
  HostHold &operator=(const HostHold &) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset() {  // drops the lock now
    Handle handle = std::exchange(handle_, nullptr);
    if (handle == nullptr) return;
    if (auto core = core_.lock()) Owner::Drop(*core, handle);
  }
  // Gives up the lock without dropping it; the Host drops it later.
  Handle release() { return std::exchange(handle_, nullptr); }

 protected:
  HostHold(std::weak_ptr<Core> core, Handle handle) : core_(std::move(core)), handle_(handle) {}
  std::shared_ptr<Core> lockCore() const { return core_.lock(); }

 private:
  std::weak_ptr<Core> core_;
  Handle handle_ = nullptr;
};

}  // namespace detail

// Host encoding values (CFStringEncoding numbering).
namespace encoding {
inline constexpr uint32_t kMacRoman = 0;
inline constexpr uint32_t kUTF16 = 0x0100;  // machine byte order, no byte-order mark
inline constexpr uint32_t kISOLatin1 = 0x0201;
inline constexpr uint32_t kWindowsLatin1 = 0x0500;
inline constexpr uint32_t kASCII = 0x0600;
inline constexpr uint32_t kUTF8 = 0x08000100;
inline constexpr uint32_t kUTF32 = 0x0C000100;  // machine byte order
inline constexpr uint32_t kUnknown = 0xFFFF;    // bytes without a known encoding
// "REALBuildString" makes strings in this encoding: it is given no encoding.
inline constexpr uint32_t kBuildStringDefault = kUnknown;
}  // namespace encoding

// One lock of host code on a host object; released when this goes
// (Host::releaseObject drops a lock given up with release()).
class Object : public detail::HostHold<REALobject, Object> {
 public:
  Object() = default;

 private:
  friend class detail::Core;
  friend class detail::HostHold<REALobject, Object>;
  Object(std::weak_ptr<detail::Core> core, REALobject handle) : HostHold(std::move(core), handle) {}
  static void Drop(detail::Core &core, REALobject handle);
};

// One lock of host code on a host string; released when this goes.
class String : public detail::HostHold<REALstring, String> {
 public:
  String() = default;
  std::string bytes() const;  // the stored bytes ("" for nil)
  uint32_t encoding() const;  // 0 for nil
  std::string utf8() const;   // the text converted to UTF-8 by the host's own conversion

 private:
  friend class detail::Core;
  friend class detail::HostHold<REALstring, String>;
  String(std::weak_ptr<detail::Core> core, REALstring handle) : HostHold(std::move(core), handle) {}
  static void Drop(detail::Core &core, REALstring handle);
};

// An argument as host code passes it. Objects and strings are borrowed: the
// caller keeps its lock for the call.
class Arg {
 public:
  enum class Kind { Nil, Object, String, Integer, Boolean };
  Arg(std::nullptr_t) {}  // untyped nil: matches any object parameter
  Arg(const Object &o) : kind_(o ? Kind::Object : Kind::Nil), object_(o.get()) {}
  Arg(const String &s) : kind_(Kind::String), string_(s.get()) {}
  static Arg nil(std::string className = {});  // nil of a class, to pick an overload
  static Arg object(REALobject o);
  static Arg string(REALstring s);
  static Arg integer(int64_t v);
  static Arg boolean(bool v);

  Kind kind() const { return kind_; }
  REALobject objectHandle() const { return object_; }
  REALstring stringHandle() const { return string_; }
  int64_t integerValue() const { return integer_; }
  const std::string &nilClass() const { return nilClass_; }

 private:
  Arg() = default;
  Kind kind_ = Kind::Nil;
  REALobject object_ = nullptr;
  REALstring string_ = nullptr;
  int64_t integer_ = 0;
  std::string nilClass_;
};

// A host exception that ended a call ("RuntimeRaiseException").
struct RaisedException {
  Object object;  // the exception object; host code holds one lock
  std::string className;
  std::optional<std::string> message;  // nullopt: "Message" is nil
  int64_t errorNumber = 0;
};

// What a call made by host code gave back.
struct CallResult {
  bool called = false;      // the host found a member and called it
  std::string error;        // why it was not called, or what went wrong in the call
  std::string declaration;  // the declaration of the member called
  Object object;            // an object result: host code holds the lock it was handed
  String string;            // a string result: likewise
  int64_t integer = 0;      // an Integer result; a Boolean or Int8 result as its signed 8-bit value
  std::optional<RaisedException> exception;  // the call ended with a host exception
  bool ok() const { return called && error.empty() && !exception; }
};

struct LoadOptions {
  bool nullResolver = false;  // call REALPluginMain with a null resolver
};

struct LoadResult {
  bool ok = false;
  std::string error;     // why the file is not a plug-in, or what escaped from its entry point
  std::string copyPath;  // the private copy that was loaded
  int load = 0;          // the load number registrations carry
};

struct Lookup {
  std::string name;
  bool found = false;
};

// One service call, in order, with the arguments tests look at.
struct ServiceCall {
  std::string service;
  std::string text;  // class name, property name, declaration, or the bytes built (up to 4096)
  REALobject object = nullptr;
  REALstring string = nullptr;
  uint32_t encoding = 0;
  int64_t number = 0;             // byte count, integer value, record version
  bool flag = false;              // the flag of "REALGetStringCFString"
  const void *pointer = nullptr;  // the record or byte pointer passed
  std::string describe() const;
};

struct ObjectLeak {
  REALobject handle = nullptr;
  std::string className;
  int64_t pluginLocks = 0;  // locks not handed to host code
  int64_t hostLocks = 0;
};

struct StringLeak {
  REALstring handle = nullptr;
  std::string bytes;
  uint32_t encoding = 0;
  int64_t pluginLocks = 0;
  int64_t hostLocks = 0;
};

struct RetainChange {
  const void *ref = nullptr;
  std::string label;
  long expected = 0;  // the count at watch time, adjusted by live wrappers holding it
  long actual = 0;
};

// The state at the end of a scenario.
struct Audit {
  std::vector<ObjectLeak> objectsLockedByPlugin;
  std::vector<StringLeak> stringsLockedByPlugin;
  std::vector<RetainChange> retainChanges;  // of watched CoreFoundation objects
  std::vector<std::string> faults;          // protocol faults seen (unbalanced unlocks, bad handles, ...)
  std::vector<std::string> registrationErrors;
  // Informational: what host code still holds; not a fault of the plug-in.
  std::vector<ObjectLeak> objectsHeldByHostCode;
  std::vector<StringLeak> stringsHeldByHostCode;
  long cfLiveObjectDelta = 0;  // live CoreFoundation objects now minus when the host was made

  bool clean() const {
    return objectsLockedByPlugin.empty() && stringsLockedByPlugin.empty() && retainChanges.empty() &&
           faults.empty() && registrationErrors.empty();
  }
  std::string text() const;
};

class Host {
 public:
  explicit Host(HostConfig config = {});
  ~Host();  // destroys what is still alive (destructors run); the loaded copies stay
  Host(const Host &) = delete;
  Host &operator=(const Host &) = delete;

  const HostConfig &config() const;
  // Changes one service's behaviour from now on (look-ups and calls alike).
  void setService(const std::string &service, ServiceBehaviour behaviour);

  // --- Loading -----------------------------------------------------------
  // Copies the file to a private path, dlopens it (RTLD_NOW | RTLD_LOCAL) and
  // calls REALPluginMain. Never unloaded.
  LoadResult load(const std::string &path, LoadOptions options = {});
  // The same for an entry point linked into this process.
  LoadResult loadEntry(REALPluginMainProc entry, LoadOptions options = {});
  // The resolver handed to plug-ins; answers for the current host.
  static REALResolver resolver();

  // --- Logs ----------------------------------------------------------------
  std::vector<Lookup> lookups() const;
  int64_t lookupCount(std::string_view name) const;
  std::vector<ServiceCall> calls() const;
  std::vector<ServiceCall> callsOf(std::string_view service) const;
  int64_t callCount(std::string_view service) const;
  void clearLogs();  // look-ups and service calls

  // --- Registrations (from plug-in loads, in arrival order) ---------------
  std::vector<Registration> registrations() const;
  std::optional<int32_t> pluginVersion() const;  // the last "RegisterPluginVersion"
  std::vector<std::string> registrationErrors() const;
  std::vector<ClassCopy> siblingClasses() const;
  std::optional<ClassCopy> findClass(std::string_view name) const;  // classes and siblings
  std::optional<ModuleCopy> findModule(std::string_view name) const;

  // --- Objects -------------------------------------------------------------
  // As host code's "new C": constructors, then a "Constructor" method without
  // parameters when the class has one. Host classes: "Application",
  // "ConsoleApplication", "FolderItem", "RuntimeException",
  // "OutOfMemoryException", "OutOfBoundsException".
  Object newObject(std::string_view className);
  // A FolderItem for `path` (made absolute against the working directory).
  Object newFolderItem(const std::string &path);
  // A wrapper of `className` as host code gets it from "new", its instance data
  // filled the way a sibling's own constructor fills it: holding a retain of
  // `ref` (none for null), which the base class's destructor releases. Nil when
  // the host makes no such instance or the class is no CFObjectKQZ.
  Object newWrapper(std::string_view className, const void *ref);
  void releaseObject(REALobject object);  // drops one lock of host code
  bool setStringProperty(REALobject object, const std::string &name, const std::string &bytes,
                         uint32_t enc = encoding::kUTF8);
  bool setIntegerProperty(REALobject object, const std::string &name, int64_t value);
  std::optional<std::string> stringProperty(REALobject object, const std::string &name) const;  // bytes
  std::optional<int64_t> integerProperty(REALobject object, const std::string &name) const;

  std::string className(REALobject object) const;  // "" when not a live object
  bool isA(REALobject object, std::string_view className) const;
  bool isLive(REALobject object) const;
  // CFObjectData of a wrapper (48 bytes past the handle); null/0 for others.
  const void *cfRef(REALobject object) const;
  uint64_t cfTag(REALobject object) const;
  int64_t lockCount(REALobject object) const;    // all locks
  int64_t pluginLocks(REALobject object) const;  // locks not handed to host code
  size_t liveObjectCount() const;

  // --- Strings -------------------------------------------------------------
  String newString(const std::string &bytes, uint32_t enc = encoding::kUTF8);
  std::string stringBytes(REALstring s) const;
  uint32_t stringEncoding(REALstring s) const;
  int64_t stringLocks(REALstring s) const;
  size_t liveStringCount() const;

  // --- Calls as host code makes them ----------------------------------------
  CallResult callShared(std::string_view className, std::string_view method, std::vector<Arg> args = {});
  // An instance method of the object's class chain, or else an extension
  // method of its class (class extension or module method "extends ref as C").
  CallResult callMethod(REALobject self, std::string_view method, std::vector<Arg> args = {});
  CallResult callMethod(const Object &self, std::string_view method, std::vector<Arg> args = {}) {
    return callMethod(self.get(), method, std::move(args));
  }
  // A global function: registered alone, or a module method ("Module.Name" also works).
  CallResult callGlobal(std::string_view name, std::vector<Arg> args = {});
  // A module property: the getter with no argument, the setter with the value alone.
  CallResult getProperty(std::string_view module, std::string_view property);
  CallResult setProperty(std::string_view module, std::string_view property, Arg value);

  // --- Audit ---------------------------------------------------------------
  // Watches a CoreFoundation object's retain count from now on. The caller keeps
  // it alive; live wrapper objects holding it are accounted for.
  void watch(const void *ref, std::string label = {});
  void unwatch(const void *ref);
  std::vector<std::string> faults() const;
  std::vector<std::string> raisedOutsideCalls() const;  // "Class: message" of raises outside host calls
  Audit audit() const;

  detail::Core &core() { return *core_; }

 private:
  std::shared_ptr<detail::Core> core_;
};

// Makes a host current on this thread for the scope.
class CurrentHost {
 public:
  explicit CurrentHost(Host &host);
  ~CurrentHost();
  CurrentHost(const CurrentHost &) = delete;
  CurrentHost &operator=(const CurrentHost &) = delete;

 private:
  detail::Core *previous_;
};

}  // namespace hostsim

#endif
