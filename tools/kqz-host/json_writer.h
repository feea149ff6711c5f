// Writes a Value as JSON: indented for the --json output, or on one line.
#ifndef KQZ_HOST_JSON_WRITER_H
#define KQZ_HOST_JSON_WRITER_H

#include <string>

#include "value.h"

namespace kqzhost {

// Indented by two spaces, ending with a line end.
std::string WriteJson(const Value &value);
// On one line, no line end.
std::string WriteJsonLine(const Value &value);
// A string literal with JSON escapes (control bytes, zero included, as \u00XX).
// Bytes that are not well-formed UTF-8 each become U+FFFD, so the document is
// valid whatever a path or an argument held.
std::string JsonQuote(const std::string &text);
// The shortest text that reads back as `number`, with ".0" on whole numbers
// (2015 -> "2015.0"); "null" for NaN and the infinities, which JSON lacks.
std::string FormatReal(double number);

}  // namespace kqzhost

#endif
