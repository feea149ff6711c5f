// Reader of .strings tables: a property list whose root is a dictionary, in
// any form (binary, XML, OpenStep text or bare "key" = "value"; pairs).
#ifndef CFSTANDIN_STRINGS_TABLE_H
#define CFSTANDIN_STRINGS_TABLE_H

#include <CoreFoundation/CoreFoundation.h>

#include <string_view>

#include "plist/plist_bounds.h"

namespace cfstandin::plist {

// The table (+1), or null when the bytes are not one (a syntax error, an
// unknown encoding, a root that is not a dictionary). Values keep their type;
// callers that promise a string check it.
CFDictionaryRef ParseStringsTable(std::string_view bytes);
// The same, with the reason a table is refused put in `why`.
CFDictionaryRef ParseStringsTable(std::string_view bytes, ReadFailure *why);

}  // namespace cfstandin::plist

#endif
