// The exit codes of kqz-host.
#ifndef KQZ_HOST_EXIT_CODES_H
#define KQZ_HOST_EXIT_CODES_H

namespace kqzhost {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // not a bundle, plug-in not loadable, a failed call
inline constexpr int kExitUsage = 2;    // the command line is wrong

}  // namespace kqzhost

#endif
