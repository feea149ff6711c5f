// C++ only: the holder of one +1 CoreFoundation reference, released on every
// path, for the code around the plug-in (kqz-host, the tests). It builds with
// any CoreFoundation; the plug-in has its own (frame/held.h).
#ifndef CFSTANDIN_CFOWNED_H
#define CFSTANDIN_CFOWNED_H

#include <CoreFoundation/CoreFoundation.h>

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

#endif
