// The bounds every property-list reader keeps, whatever the form: nesting and
// expansion. The input decides both, so neither reader recurses.
#ifndef CFSTANDIN_PLIST_BOUNDS_H
#define CFSTANDIN_PLIST_BOUNDS_H

#include <cstdint>
#include <string>

namespace cfstandin::plist {

// Arrays and dictionaries nested deeper than this make a list broken.
constexpr unsigned kMaxPlistDepth = 256;
// A binary list whose objects, each shared object counted every time it is
// reached, exceed this or the list's size in bytes is broken. Without shared
// arrays or dictionaries a list cannot exceed its size (every reference takes
// a byte at least), so the second bound refuses only the lists that expand.
constexpr uint64_t kMaxPlistExpandedObjects = uint64_t(1) << 20;

// Why a reader gave up: filled on failure, for the log.
using ReadFailure = std::string;

}  // namespace cfstandin::plist

#endif
