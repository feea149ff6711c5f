// The live strings of one host: bytes, an encoding value and a lock count
// each. The table owns its lock; a string's own fields are atomic or fixed
// once made.
#ifndef HOSTSIM_SRC_STRING_TABLE_H
#define HOSTSIM_SRC_STRING_TABLE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

#include "lock_count.h"
#include "platform/host_records.h"

namespace hostsim::detail {

struct HostString {
  uint64_t magic;
  std::string data;  // the bytes, then four zero bytes
  size_t length = 0;
  std::atomic<uint32_t> encoding{0};
  LockCount locks;
  uint64_t serial = 0;

  std::string bytes() const { return data.substr(0, length); }
};

class StringTable {
 public:
  HostString *Find(REALstring s) const;  // null when not live
  // A new live string with one lock of the plug-in.
  REALstring Make(const void *bytes, size_t length, uint32_t encoding, uint64_t serial);
  void Free(REALstring s);  // takes a live string out and frees it
  void FreeAll();
  size_t Count() const;

  // Runs `visit` on each live string under the lock. `visit` must not call
  // back into the table.
  template <class F>
  void ForEach(F &&visit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const void *s : live_) visit(*reinterpret_cast<const HostString *>(s));
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<const void *> live_;
};

inline constexpr uint64_t kStringMagic = 0x5354524B515A484FULL;

}  // namespace hostsim::detail

#endif
