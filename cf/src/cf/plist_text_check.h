// A check run before libplist parses a property list: libplist 2.2 aborts the
// process (an assertion) when a string or key it hands out holds a NUL
// character, so lists that could hold one are refused up front.
#ifndef CFSTANDIN_PLIST_TEXT_CHECK_H
#define CFSTANDIN_PLIST_TEXT_CHECK_H

#include <string_view>

namespace cfstandin::bundle {

// True when the bytes are safe to parse: an XML list without NUL bytes, or a
// binary list whose structure is sound and whose strings hold no NUL unit.
bool IsSafeToParse(std::string_view bytes);

}  // namespace cfstandin::bundle

#endif
