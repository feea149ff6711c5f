// The live-string table: making, finding and freeing host strings.
#include "string_table.h"

namespace hostsim::detail {

HostString *StringTable::Find(REALstring s) const {
  if (!s) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  // Looks the address up without reading through it, so a stale or foreign handle can be tested.
  if (!live_.count(s)) return nullptr;
  return reinterpret_cast<HostString *>(s);
}

REALstring StringTable::Make(const void *bytes, size_t length, uint32_t encoding, uint64_t serial) {
  auto *hs = new HostString();
  hs->magic = kStringMagic;
  if (length) hs->data.assign(static_cast<const char *>(bytes), length);
  // Four zero bytes end even UTF-32 text; they are not counted in length.
  hs->data.append(4, '\0');  // terminates text of every unit width
  hs->length = length;
  hs->encoding.store(encoding);
  hs->serial = serial;
  // The new string starts with one plug-in lock, which the plug-in must drop or hand over.
  hs->locks.AddPlugin();
  REALstring s = reinterpret_cast<REALstring>(hs);
  std::lock_guard<std::mutex> lock(mutex_);
  live_.insert(s);
  return s;
}

void StringTable::Free(REALstring s) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken out before the delete, so no lookup can find a handle whose memory is already gone.
    live_.erase(s);
  }
  delete reinterpret_cast<HostString *>(s);
}

void StringTable::FreeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const void *s : live_) delete reinterpret_cast<const HostString *>(s);
  live_.clear();
}

size_t StringTable::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_.size();
}

}  // namespace hostsim::detail
