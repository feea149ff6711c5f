// Property lists (XML or binary, read with libplist) as CoreFoundation objects.
#ifndef CFSTANDIN_PLIST_READER_H
#define CFSTANDIN_PLIST_READER_H

#include <CoreFoundation/CoreFoundation.h>

#include <string_view>

namespace cfstandin::bundle {

// The root object of a property list (+1), or null when the bytes are not a
// property list. Values that have no CoreFoundation form (UIDs, strings that
// are not UTF-8, nesting deeper than a bound) are left out. Dictionaries and
// arrays come out mutable, and the root is the caller's alone.
CFTypeRef ReadPropertyList(std::string_view bytes);

// Whether the bytes begin like a binary or XML property list.
bool LooksLikePropertyList(std::string_view bytes);

}  // namespace cfstandin::bundle

#endif
