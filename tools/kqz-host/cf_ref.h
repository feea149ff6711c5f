// Owns one +1 CoreFoundation reference and releases it on every path.
#ifndef KQZ_HOST_CF_REF_H
#define KQZ_HOST_CF_REF_H

#include <CoreFoundation/CoreFoundation.h>

namespace kqzhost {

template <typename Ref>
class CFOwned {
 public:
  explicit CFOwned(Ref ref = nullptr) : ref_(ref) {}
  ~CFOwned() {
    if (ref_ != nullptr) CFRelease(ref_);
  }
  CFOwned(const CFOwned &) = delete;
  CFOwned &operator=(const CFOwned &) = delete;

  Ref get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  Ref ref_;
};

}  // namespace kqzhost

#endif
