// The CoreFoundation objects one host watches, each with its retain count and
// the wrappers holding it when the watch began. The table owns its lock.
#ifndef HOSTSIM_SRC_WATCHES_H
#define HOSTSIM_SRC_WATCHES_H

#include <map>
#include <mutex>
#include <string>

namespace hostsim::detail {

class Watches {
 public:
  struct Watched {
    std::string label;
    long baseline = 0;
    long wrappersAtWatch = 0;
  };

  void Set(const void *ref, Watched watched);  // starts again when already watched
  void Erase(const void *ref);
  std::map<const void *, Watched> Snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::map<const void *, Watched> watched_;
};

}  // namespace hostsim::detail

#endif
