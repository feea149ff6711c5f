/* Processor features the plug-in picks code paths by. */
#ifndef KQZ_PLATFORM_CPU_FEATURES_H
#define KQZ_PLATFORM_CPU_FEATURES_H

namespace platform {

// Whether this processor, and the system, run AVX2 code (false off x86-64).
bool HasAvx2() noexcept;

}  // namespace platform

#endif
