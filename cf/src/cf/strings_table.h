// Reader of .strings tables: text of "key" = "value"; pairs (UTF-8 or UTF-16),
// or a property-list dictionary of strings.
#ifndef CFSTANDIN_STRINGS_TABLE_H
#define CFSTANDIN_STRINGS_TABLE_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <string_view>

namespace cfstandin::bundle {

// A new dictionary (+1) of string keys to string values, never null.
// Text: UTF-16 with a byte-order mark, UTF-8 (with or without one), or UTF-16
// without a mark when its zero bytes give it away; any other encoding gives
// an empty table. A syntax error ends the reading: the pairs read before it
// are kept. A property list must be a dictionary; its non-string values are
// left out.
CFDictionaryRef ParseStringsTable(std::string_view bytes);

// The pairs of a table's text, already decoded to UTF-16, into `table`.
// Returns false when it stopped at a syntax error.
bool ParseStringsText(const std::u16string &text, CFMutableDictionaryRef table);

}  // namespace cfstandin::bundle

#endif
