// The live objects of one host, with what a handle points to: the 48-byte
// header, the object's bookkeeping and the wrapper data layout. The table owns
// its lock; it also guards each object's properties and FolderItem file.
#ifndef HOSTSIM_SRC_OBJECT_TABLE_H
#define HOSTSIM_SRC_OBJECT_TABLE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "hostsim/host.h"
#include "lock_count.h"
#include "registry.h"

namespace hostsim::detail {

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

using Properties = std::map<std::string, PropertyValue>;  // by lower-case name

struct ObjectInfo {
  Core *core = nullptr;
  ObjectHeader *header = nullptr;
  std::vector<const ClassEntry *> chain;  // base first
  std::vector<size_t> dataOffsets;        // per chain entry, from the handle
  LockCount locks;
  // Guarded by the object table's lock: reached only through ObjectTable::Edit.
  Properties properties;
  std::string folderPath;  // FolderItem: absolute path
  bool folderIsDirectory = false;
  uint64_t serial = 0;
};

// True when the class or one of its superclasses is named `className`.
bool IsA(const ObjectInfo *info, std::string_view className);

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

inline constexpr uint64_t kObjectMagic = 0x4F424A4B515A484FULL;

class ObjectTable {
 public:
  ObjectInfo *InfoOf(REALobject object) const;  // null when not live
  void Add(REALobject object);
  // Takes the object out of the table and hands back its properties, whose
  // string holds the caller gives up.
  Properties Remove(REALobject object);
  ObjectInfo *AnyLive() const;  // null when none is left
  size_t Count() const;

  // Runs `visit` on each live object's info under the lock. `visit` must not
  // call back into the table.
  template <class F>
  void ForEach(F &&visit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const void *object : live_) visit(*reinterpret_cast<const ObjectHeader *>(object)->info);
  }
  // Runs `edit` on a live object's info (its properties and file) under the
  // lock and returns what it returns. `edit` must not call back into the table.
  template <class F>
  auto Edit(ObjectInfo *info, F &&edit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(edit)(*info);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<const void *> live_;
};

}  // namespace hostsim::detail

#endif
