// The wrapper class for a value of a bundle's information dictionary, chosen
// by the value's own CoreFoundation type.
#ifndef KQZ_BUNDLE_VALUE_TYPING_H
#define KQZ_BUNDLE_VALUE_TYPING_H

#include <cstddef>

#include "platform/cf.h"

// One row of the dispatch: a type-identifier function (null where a weakly
// linked framework is absent) and the class it asks for (null: nil).
struct ValueTypeRow {
  CFTypeID (*typeID)(void);
  const char *className;
};

inline constexpr std::size_t kValueTypeRowCount = 27;
extern const ValueTypeRow kValueTypeRows[kValueTypeRowCount];

// The wrapper class for a value of type `typeID`, or null when the value goes
// to host code as nil. Asks the identifier functions in row order, anew on
// every call, only until one matches.
const char *InfoValueClassName(CFTypeID typeID);

#endif
