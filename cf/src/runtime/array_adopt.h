// Arrays made by the stand-in itself from values it already holds, so a large
// array costs no second retain per value.
#ifndef CFSTANDIN_ARRAY_ADOPT_H
#define CFSTANDIN_ARRAY_ADOPT_H

#include <CoreFoundation/CFArray.h>

#include <vector>

namespace cfstandin {

// A mutable array with kCFTypeArrayCallBacks that takes over one retain of
// each of `retainedValues` (+1 array; uncounted).
CFMutableArrayRef NewTypeArrayAdopting(std::vector<const void *> retainedValues);

}  // namespace cfstandin

#endif
