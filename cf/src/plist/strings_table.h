// Reader of .strings tables: a property list whose root is a dictionary, in
// any form (binary, XML, OpenStep text or bare "key" = "value"; pairs).
#ifndef CFSTANDIN_STRINGS_TABLE_H
#define CFSTANDIN_STRINGS_TABLE_H

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <optional>
#include <string_view>

#include "plist/plist_bounds.h"
#include "plist/string_pairs.h"
#include "runtime/runtime.h"

namespace cfstandin::plist {

// The table (+1), or null when the bytes are not one (a syntax error, an
// unknown encoding, a root that is not a dictionary). Values keep their type;
// callers that promise a string check it.
CFDictionaryRef ParseStringsTable(std::string_view bytes);
// The same, with the reason a table is refused put in `why`.
CFDictionaryRef ParseStringsTable(std::string_view bytes, ReadFailure *why);

// A table as a bundle keeps it for its localized strings: a text table as
// compact pairs, a property list as its dictionary; entries put over it (a
// .stringsdict's) answer first. Read by many threads at once without a lock.
class StringsTable {
 public:
  explicit StringsTable(Owned<CFDictionaryRef> dictionary) : dictionary_(std::move(dictionary)) {}
  explicit StringsTable(StringPairs pairs) : pairs_(std::move(pairs)) {}

  // Entries that answer before the table's own (set once, before the table
  // is shared).
  void PutOver(Owned<CFDictionaryRef> entries) { over_ = std::move(entries); }

  // The value stored for `key`, any type (+0, kept while the table lives),
  // or null; the same object on every call.
  CFTypeRef Find(CFTypeRef key) const;

 private:
  Owned<CFDictionaryRef> over_;
  Owned<CFDictionaryRef> dictionary_;
  std::optional<StringPairs> pairs_;
};

// The table of the bytes, with the same answers as ParseStringsTable's
// dictionary; null (and `why`, when given, filled) when that is null.
std::unique_ptr<StringsTable> ReadStringsTable(std::string_view bytes, ReadFailure *why);

}  // namespace cfstandin::plist

#endif
