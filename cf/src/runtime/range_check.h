// The check every call taking a CFRange makes before it touches elements.
#ifndef CFSTANDIN_RANGE_CHECK_H
#define CFSTANDIN_RANGE_CHECK_H

#include <CoreFoundation/CFBase.h>

namespace cfstandin {

// True when `range` lies within `count` elements (an empty range at the end
// included); written so that no sum can overflow.
inline bool RangeFits(CFRange range, CFIndex count) {
  return range.location >= 0 && range.length >= 0 && range.location <= count &&
         range.length <= count - range.location;
}

}  // namespace cfstandin

#endif
