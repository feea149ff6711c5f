// The watch table, each change under its lock.
#include "watches.h"

#include <utility>

namespace hostsim::detail {

void Watches::Set(const void *ref, Watched watched) {
  std::lock_guard<std::mutex> lock(mutex_);
  watched_[ref] = std::move(watched);
}

void Watches::Erase(const void *ref) {
  std::lock_guard<std::mutex> lock(mutex_);
  watched_.erase(ref);
}

std::map<const void *, Watches::Watched> Watches::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return watched_;
}

}  // namespace hostsim::detail
