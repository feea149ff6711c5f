// Reader of the OpenStep text form of property lists, which is also the form
// of .strings tables: quoted or bare strings, { key = value; } dictionaries,
// ( a, b ) arrays and <hex> data; a text of bare key = value; pairs is a
// dictionary.
#ifndef CFSTANDIN_OPENSTEP_PARSER_H
#define CFSTANDIN_OPENSTEP_PARSER_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <string_view>

#include "plist/plist_bounds.h"

namespace cfstandin::plist {

// The root object (+1; dictionaries and arrays mutable), or null on a syntax
// error. Blank text (or comments only) is an empty dictionary; a string
// followed by more text makes the whole text a list of pairs; anything else
// must be the whole text. With `why`, a syntax error's line is put there.
CFTypeRef ParseOpenStepText(const std::u16string &text, ReadFailure *why = nullptr);

// Receives the pairs of a dictionary in the order they stand (a later pair of
// a key is meant to replace an earlier one). Views are valid during the call.
class PairSink {
 public:
  virtual ~PairSink() = default;
  virtual void AddText(std::u16string_view key, std::u16string_view value) = 0;
  // "key"; : the value is the key itself.
  virtual void AddKeyAsValue(std::u16string_view key) = 0;
  // A value of another type (+0: the sink retains what it keeps).
  virtual void AddObject(std::u16string_view key, CFTypeRef value) = 0;
};

enum class TableText { kTable, kNotTable, kBroken };

// Reads the text as ParseOpenStepText does, but hands the root dictionary's
// pairs to `into` instead of making them objects. kNotTable: the root is
// something else (a lone string, an array, data); kBroken: a syntax error,
// its line put in `why` (the pairs handed over so far mean nothing then).
TableText ReadOpenStepTable(const std::u16string &text, PairSink &into, ReadFailure *why = nullptr);

// The character an octal escape names: a byte of the NeXTSTEP encoding
// (U+0000 for 0xFE and 0xFF, which the encoding leaves undefined).
char16_t NextStepCharacter(unsigned byte);

}  // namespace cfstandin::plist

#endif
