// The edge between the plug-in and the host: every function the host calls
// runs its body through one of these two, so no exception crosses into the
// host. The host has no way to take a C++ exception.
#ifndef KQZ_FRAME_HOST_EDGE_H
#define KQZ_FRAME_HOST_EDGE_H

#include <type_traits>
#include <utility>

// Runs `body` for the host: whatever it throws ends here, and the host gets
// the result's zero value (nil, 0, false, or nothing). Always inlined: as a
// call of its own, every method would first store the address of each
// argument its body captures, then call through them.
template <typename Body, typename Result = std::invoke_result_t<Body>>
[[gnu::always_inline]] inline Result ForHost(Body &&body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
}

// Runs `body` for the host: whatever it throws is handed, inside the catch,
// to `raise` (which turns the exception being handled into a host exception
// and lets nothing escape), and the host gets the result's zero value.
template <typename Body, typename Result = std::invoke_result_t<Body>>
Result ForHostRaising(Body &&body, void (*raise)() noexcept) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    raise();
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
}

#endif
