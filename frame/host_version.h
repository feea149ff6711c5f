// The host-version thresholds and what follows from them.
#ifndef KQZ_FRAME_HOST_VERSION_H
#define KQZ_FRAME_HOST_VERSION_H

#include <cstdint>

inline constexpr double kHostVersion2010_029 = 2010.029;
inline constexpr double kHostVersion2012 = 2012.0;
inline constexpr double kHostVersion2013 = 2013.0;
inline constexpr double kHostVersion2013_03 = 2013.03;
inline constexpr double kHostVersion2013_04 = 2013.04;
inline constexpr double kHostVersion2020_02 = 2020.02;
inline constexpr double kHostVersion3000 = 3000.0;

// The version the host reported at load (0.0 before, or when it reported
// none). Read-only here: only the entry point writes it.
double HostVersion() noexcept;

// The record version stamped into every class and module record.
int32_t RecordVersionFor(double hostVersion);

// Whether extensions and global functions go to the host as modules. False
// for a version that is not a number.
bool TakesModules(double hostVersion);

#endif
