// The registry of one host: classes (the host's own, the sibling family's and
// the plug-in's), class extensions, modules, global methods and the plug-in
// version, each record copied as received and checked as a host checks it.
// The table owns its lock; every read and write takes it inside.
#ifndef HOSTSIM_SRC_REGISTRY_H
#define HOSTSIM_SRC_REGISTRY_H

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hostsim/records.h"

namespace hostsim::detail {

enum class HostClassKind { None, Application, ConsoleApplication, FolderItem, Exception };

struct ClassEntry {
  ClassCopy copy;  // as registered (host classes: made up by the host)
  HostClassKind hostKind = HostClassKind::None;
};

class Registry {
 public:
  // What the registry holds. Entries are only ever appended, and never change
  // once in, so a pointer to one stays valid after the lock is let go.
  struct State {
    std::vector<Registration> registrations;  // in arrival order
    std::vector<std::string> errors;
    std::deque<ClassEntry> classes;                                   // stable addresses
    std::unordered_map<std::string, const ClassEntry *> classByName;  // lower-case name
    std::deque<ClassCopy> extensions;
    std::deque<ModuleCopy> modules;
    std::deque<MethodCopy> globalMethods;
    std::optional<int32_t> pluginVersion;
    int currentLoad = 0;

    const ClassEntry *FindClass(std::string_view name) const;  // null when unknown
  };

  // Runs `read` on the state under the lock and returns what it returns (by
  // value). `read` must not call back into the registry.
  template <class F>
  auto Read(F &&read) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(read)(std::as_const(state_));
  }

  void RegisterHostClass(ClassEntry entry);
  void RegisterClass(const REALclassDefinition *def, bool extension, bool sibling);
  void RegisterModule(const REALmoduleDefinition *def);
  void RegisterMethod(const REALmethodDefinition *def);
  void RegisterPluginVersion(int32_t version);
  int BeginLoad();  // the number of the load that starts

 private:
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace hostsim::detail

#endif
