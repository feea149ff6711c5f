// Property lists (binary, XML or OpenStep text) as CoreFoundation objects.
#ifndef CFSTANDIN_PLIST_READER_H
#define CFSTANDIN_PLIST_READER_H

#include <CoreFoundation/CoreFoundation.h>

#include <string_view>

namespace cfstandin::bundle {

// The root object of a property list (+1), or null when the bytes are not a
// sound property list (see plist_check.h for what is refused). UIDs, which
// have no CoreFoundation form, are left out. Dictionaries and arrays come out
// mutable, and the root is the caller's alone.
CFTypeRef ReadPropertyList(std::string_view bytes);

}  // namespace cfstandin::bundle

#endif
