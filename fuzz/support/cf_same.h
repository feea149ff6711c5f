// Whether two reads of the same bytes gave the same value. CFEqual alone
// cannot tell: a date or number that is NaN equals no other object, not
// even one read from the same bytes.
#ifndef KQZ_FUZZ_SUPPORT_CF_SAME_H
#define KQZ_FUZZ_SUPPORT_CF_SAME_H

#include <CoreFoundation/CoreFoundation.h>

namespace fuzz {

// Equal under CFEqual, or alike in type and shape with NaN where the other
// holds NaN. Dictionaries are compared entry by entry in their own order,
// which two reads by the same reader share.
bool SameValue(CFTypeRef a, CFTypeRef b);

}  // namespace fuzz

#endif
