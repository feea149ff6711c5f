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
// When the caller holds the only reference to `array`, one made by
// NewTypeArrayAdopting: releases its values and hands over its storage, left
// empty with its room, for the caller to refill with values retained for the
// array. Null, and nothing done, when another reference holds it or it is not
// such an array.
std::vector<const void *> *EmptySoleTypeArray(CFMutableArrayRef array);

}  // namespace cfstandin

#endif
