// `kqz-host get`, `localized` and `resource`: one answer alone on standard
// output, for scripts, as `defaults read` or `plutil -extract ... raw` give it.
#ifndef KQZ_HOST_VALUE_COMMAND_H
#define KQZ_HOST_VALUE_COMMAND_H

#include <ostream>
#include <string>

#include "options.h"
#include "value.h"

namespace kqzhost {

// A value as a script wants it: a string as its text, unquoted and unescaped;
// numbers and booleans as JSON writes them; arrays and dictionaries as one-line
// JSON. Ends with a line end.
std::string RawText(const Value &value);

int RunValueCommand(const Options &options, std::ostream &out, std::ostream &err);

}  // namespace kqzhost

#endif
