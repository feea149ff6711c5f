// Reads every part of a CoreFoundation value the way a caller would, so that
// a broken object shows under the sanitizers.
#ifndef KQZ_FUZZ_SUPPORT_CF_WALK_H
#define KQZ_FUZZ_SUPPORT_CF_WALK_H

#include <CoreFoundation/CoreFoundation.h>

namespace fuzz {

// Walks `value` and what it holds (down to a fixed depth).
void Walk(CFTypeRef value);

}  // namespace fuzz

#endif
