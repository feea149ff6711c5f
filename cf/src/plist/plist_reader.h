// Property lists (binary, XML or OpenStep text) as CoreFoundation objects.
#ifndef CFSTANDIN_PLIST_READER_H
#define CFSTANDIN_PLIST_READER_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <string_view>

#include "plist/plist_bounds.h"

namespace cfstandin::plist {

// The root object of a property list (+1), or null when the bytes are not a
// sound property list (binary_reader.h, xml_reader.h, openstep_parser.h say
// what is refused). UIDs, which have no CoreFoundation form, are left out.
// Dictionaries and arrays come out mutable, and the root is the caller's
// alone. With `why`, the reason a list is refused is put there.
CFTypeRef ReadPropertyList(std::string_view bytes);
CFTypeRef ReadPropertyList(std::string_view bytes, ReadFailure *why);

// Tells the log (as the framework logs its parse errors) that the list at
// `path` was not read, and why.
void LogUnreadList(const std::string &path, const ReadFailure &why);

}  // namespace cfstandin::plist

#endif
