// The live-object table: membership, removal with the properties, and the
// class-chain questions asked of an object.
#include "object_table.h"

namespace hostsim::detail {

// Keeps the set of live handles and answers questions about them. A handle's header is read here
// only after its address is found in the set, so a stale pointer yields null. The table methods
// share one mutex; IsA and WrapperDataOf take no lock and read just the chain and offsets laid
// down at creation.
ObjectInfo *ObjectTable::InfoOf(REALobject object) const {
  if (!object) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!live_.count(object)) return nullptr;
  return reinterpret_cast<ObjectHeader *>(object)->info;
}

void ObjectTable::Add(REALobject object) {
  std::lock_guard<std::mutex> lock(mutex_);
  live_.insert(object);
}

Properties ObjectTable::Remove(REALobject object) {
  Properties properties;
  std::lock_guard<std::mutex> lock(mutex_);
  live_.erase(object);
  // Swapped out so the caller can unlock the strings after the table lock is gone. The header is
  // read here, so it must not be freed yet.
  properties.swap(reinterpret_cast<ObjectHeader *>(object)->info->properties);
  return properties;
}

ObjectInfo *ObjectTable::AnyLive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (live_.empty()) return nullptr;
  return reinterpret_cast<const ObjectHeader *>(*live_.begin())->info;
}

size_t ObjectTable::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_.size();
}

bool IsA(const ObjectInfo *info, std::string_view className) {
  for (const ClassEntry *c : info->chain) {
    if (SameName(c->copy.name, className)) return true;
  }
  return false;
}

CFObjectData *WrapperDataOf(const ObjectInfo *info) {
  if (info->chain.empty() || !SameName(info->chain.front()->copy.name, "CFObjectKQZ")) return nullptr;
  return reinterpret_cast<CFObjectData *>(reinterpret_cast<char *>(info->header) + info->dataOffsets.front());
}

}  // namespace hostsim::detail
