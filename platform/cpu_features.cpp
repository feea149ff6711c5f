// Processor features. On macOS the system answers through sysctl, so the
// plug-in needs no compiler runtime archive for __builtin_cpu_supports.
#include "platform/cpu_features.h"

#if defined(__APPLE__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

namespace platform {

bool HasAvx2() noexcept {
#if defined(__APPLE__) && defined(__x86_64__)
  int value = 0;
  size_t size = sizeof value;
  return sysctlbyname("hw.optional.avx2_0", &value, &size, nullptr, 0) == 0 && value != 0;
#elif defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace platform
