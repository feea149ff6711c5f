// Calls a registered function through a pointer cast to the exact signature
// its declaration gives: handles as pointers, Integer as int64_t, Boolean and
// Int8 as int8_t.
#ifndef HOSTSIM_SRC_TYPED_CALL_H
#define HOSTSIM_SRC_TYPED_CALL_H

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/host_records.h"

namespace hostsim::detail {

enum class Slot { Pointer, Int64, Int8 };

struct RawArg {
  Slot slot = Slot::Pointer;
  void *pointer = nullptr;
  int64_t int64 = 0;
  int8_t int8 = 0;
};

inline constexpr size_t kMaxCallArgs = 6;

template <class R, class... Done>
R CallWith(REALproc function, const std::vector<RawArg> &args, Done... done) {
  constexpr size_t k = sizeof...(Done);
  if (k == args.size()) return reinterpret_cast<R (*)(Done...)>(function)(done...);
  if constexpr (k < kMaxCallArgs) {
    const RawArg &a = args[k];
    switch (a.slot) {
      case Slot::Pointer:
        return CallWith<R>(function, args, done..., a.pointer);
      case Slot::Int64:
        return CallWith<R>(function, args, done..., a.int64);
      case Slot::Int8:
        return CallWith<R>(function, args, done..., a.int8);
    }
  }
  std::abort();  // callers check the count first
}

}  // namespace hostsim::detail

#endif
