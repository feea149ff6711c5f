// Reader of the OpenStep text form of property lists, which is also the form
// of .strings tables: quoted or bare strings, { key = value; } dictionaries,
// ( a, b ) arrays and <hex> data; a text of bare key = value; pairs is a
// dictionary.
#ifndef CFSTANDIN_OPENSTEP_PARSER_H
#define CFSTANDIN_OPENSTEP_PARSER_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "plist/plist_bounds.h"

namespace cfstandin::plist {

// The root object (+1; dictionaries and arrays mutable), or null on a syntax
// error. Blank text (or comments only) is an empty dictionary; a string
// followed by more text makes the whole text a list of pairs; anything else
// must be the whole text. With `why`, a syntax error's line is put there.
CFTypeRef ParseOpenStepText(const std::u16string &text, ReadFailure *why = nullptr);

// The character an octal escape names: a byte of the NeXTSTEP encoding
// (U+0000 for 0xFE and 0xFF, which the encoding leaves undefined).
char16_t NextStepCharacter(unsigned byte);

}  // namespace cfstandin::plist

#endif
