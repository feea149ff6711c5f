// The least an XML info file can cost as a CFDictionary: read it in one go
// and scan it once, each <key> and the <string> after it made into CFStrings
// and set in a dictionary. The floor of the new-bundle rows.
#ifndef KQZ_BENCH_PLAIN_SCAN_H
#define KQZ_BENCH_PLAIN_SCAN_H

#include <cstdint>
#include <string>

#include "platform/cf.h"

namespace benchscan {

// One open, fstat and read of `path`, then the scan into a new dictionary
// (+1); null when the file cannot be read.
CFDictionaryRef ScanFile(const std::string &path);
// The same, freed again: the number of entries, or -1.
int64_t ScanAndFree(const std::string &path);

}  // namespace benchscan

#endif
