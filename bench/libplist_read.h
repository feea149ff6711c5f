// The baseline of the new-bundle benchmarks: libplist at its fastest, the
// file read into memory at once, then parsed in full (and freed).
#ifndef KQZ_BENCH_LIBPLIST_READ_H
#define KQZ_BENCH_LIBPLIST_READ_H

#include <cstdint>
#include <string>

namespace benchplist {

// The number of entries of the dictionary at the file's root, or -1 when the
// file cannot be read or holds no dictionary.
int64_t ReadAndParse(const std::string &path);

}  // namespace benchplist

#endif
