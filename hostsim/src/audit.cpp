// The end-of-scenario audit: locks the plug-in still holds, watched
// CoreFoundation retain counts that changed, and faults seen on the way.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>

#include "core.h"

namespace hostsim {
namespace detail {
namespace {

// Null comes back both for an object without wrapper data and for a wrapper whose ref is null, so
// callers can't tell the two apart.
const void *WrappedRef(const ObjectInfo *info) {
  const CFObjectData *data = WrapperDataOf(info);
  return data ? data->ref : nullptr;
}

}  // namespace

// Walks the whole object table on each call. Two wrappers around the same ref count as two, which
// matches the one retain that the audit expects each of them to hold.
long Core::WrappersHolding(const void *ref) const {
  long n = 0;
  objects.ForEach([&](const ObjectInfo &info) {
    if (WrappedRef(&info) == ref) ++n;
  });
  return n;
}

// Stores the retain count together with the number of wrappers at this moment, so that MakeAudit
// can allow for wrappers that come or go later. `ref` must be a live, non-null CoreFoundation
// object, now and when the audit runs, because CFGetRetainCount reads it both times.
void Core::Watch(const void *ref, std::string label) {
  const long wrappers = WrappersHolding(ref);
  const long count = CFGetRetainCount(ref);
  watches.Set(ref, {std::move(label), count, wrappers});
}

// Reads the tables one after another, each under its own lock, so the result describes a single
// moment only while no other thread is changing the host.
Audit Core::MakeAudit() const {
  Audit audit;
  objects.ForEach([&](const ObjectInfo &info) {
    ObjectLeak leak{reinterpret_cast<REALobject>(info.header), info.chain.back()->copy.name,
                    info.locks.plugin(), info.locks.hostCode()};
    // The two tests are independent: an object locked by both sides goes into both lists, and each
    // entry carries both counts.
    if (leak.pluginLocks > 0) audit.objectsLockedByPlugin.push_back(leak);
    if (leak.hostLocks > 0) audit.objectsHeldByHostCode.push_back(leak);
  });
  strings.ForEach([&](const HostString &hs) {
    // A string's handle is the address of its HostString. The const_cast is needed because the
    // walk hands out const references.
    StringLeak leak{reinterpret_cast<REALstring>(const_cast<HostString *>(&hs)), hs.bytes(),
                    hs.encoding.load(), hs.locks.plugin(), hs.locks.hostCode()};
    if (leak.pluginLocks > 0) audit.stringsLockedByPlugin.push_back(leak);
    if (leak.hostLocks > 0) audit.stringsHeldByHostCode.push_back(leak);
  });
  for (const auto &[ref, watch] : watches.Snapshot()) {
    // Each wrapper is taken to own one retain. With a baseline of 3 and one wrapper at the watch,
    // two wrappers now give 3 + (2 - 1) = 4, so an actual count of 4 passes and 5 is reported.
    long expected = watch.baseline + (WrappersHolding(ref) - watch.wrappersAtWatch);
    long actual = CFGetRetainCount(ref);
    if (actual != expected) audit.retainChanges.push_back({ref, watch.label, expected, actual});
  }
  audit.faults = logs.Faults();
  audit.registrationErrors = registry.Read([](const Registry::State &state) { return state.errors; });
  // The starting count was taken in the constructor, so the difference goes negative when more of
  // the earlier objects have gone than new ones were made.
  audit.cfLiveObjectDelta = CFStandInLiveObjectCount() - cfLiveAtStart_;
  return audit;
}

}  // namespace detail

std::string Audit::text() const {
  std::string out = clean() ? "audit clean\n" : "audit NOT clean\n";
  char line[256];
  for (const ObjectLeak &o : objectsLockedByPlugin) {
    std::snprintf(line, sizeof line,
                  "  object locked by the plug-in: %s %p (plug-in locks %lld, host code %lld)\n",
                  o.className.c_str(), static_cast<void *>(o.handle), static_cast<long long>(o.pluginLocks),
                  static_cast<long long>(o.hostLocks));
    out += line;
  }
  for (const StringLeak &s : stringsLockedByPlugin) {
    std::snprintf(line, sizeof line,
                  "  string locked by the plug-in: %p encoding 0x%X (plug-in locks %lld): ",
                  static_cast<void *>(s.handle), s.encoding, static_cast<long long>(s.pluginLocks));
    // The bytes are appended through std::string, not through `line`, and cut to 80. The cut
    // counts bytes, so it can fall inside a multi-byte character.
    out += line + ("\"" + s.bytes.substr(0, 80) + "\"\n");
  }
  for (const RetainChange &r : retainChanges) {
    std::snprintf(line, sizeof line, "  retain count changed: %p expected %ld, now %ld: ", r.ref, r.expected,
                  r.actual);
    // The label is added outside the fixed buffer, so its length does not matter.
    out += line + r.label + "\n";
  }
  for (const std::string &f : faults) out += "  fault: " + f + "\n";
  for (const std::string &e : registrationErrors) out += "  registration error: " + e + "\n";
  for (const ObjectLeak &o : objectsHeldByHostCode) {
    std::snprintf(line, sizeof line, "  (held by host code: %s %p, %lld locks)\n", o.className.c_str(),
                  static_cast<void *>(o.handle), static_cast<long long>(o.hostLocks));
    out += line;
  }
  if (!stringsHeldByHostCode.empty()) {
    out += "  (strings held by host code: " + std::to_string(stringsHeldByHostCode.size()) + ")\n";
  }
  if (cfLiveObjectDelta != 0) {
    out += "  (CoreFoundation objects alive since the host was made: " + std::to_string(cfLiveObjectDelta) +
           ")\n";
  }
  return out;
}

}  // namespace hostsim
