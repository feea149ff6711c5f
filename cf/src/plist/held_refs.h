// The readers' holdings while a list is read: +1 references (null where an
// object has no form), released with the reader unless handed on.
#ifndef CFSTANDIN_PLIST_HELD_REFS_H
#define CFSTANDIN_PLIST_HELD_REFS_H

#include <cstddef>
#include <vector>

#include "runtime/runtime.h"

namespace cfstandin::plist {

class HeldRefs {
 public:
  HeldRefs() = default;
  HeldRefs(const HeldRefs &) = delete;
  HeldRefs &operator=(const HeldRefs &) = delete;
  ~HeldRefs() { ReleaseFrom(0); }

  std::vector<const void *> &refs() { return refs_; }
  size_t size() const { return refs_.size(); }
  void Push(const void *ref) { refs_.push_back(ref); }
  // Releases the references from `first` on and drops their places.
  void ReleaseFrom(size_t first) {
    for (size_t i = first; i < refs_.size(); ++i) ReleaseObject(refs_[i]);
    refs_.resize(first);
  }
  // Drops the places from `first` on, whose references went elsewhere.
  void ForgetFrom(size_t first) { refs_.resize(first); }
  // The non-null references from `first` on, handed over in order; their
  // places are dropped.
  std::vector<const void *> TakeFrom(size_t first) {
    std::vector<const void *> taken;
    taken.reserve(refs_.size() - first);
    for (size_t i = first; i < refs_.size(); ++i) {
      if (refs_[i] != nullptr) taken.push_back(refs_[i]);
    }
    refs_.resize(first);
    return taken;
  }

 private:
  std::vector<const void *> refs_;
};

}  // namespace cfstandin::plist

#endif
