// The text of a property list or strings table that is not binary: its
// encoding found from its first bytes, as UTF-16 units.
#ifndef CFSTANDIN_LIST_TEXT_H
#define CFSTANDIN_LIST_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace cfstandin::bundle {

// The units of `bytes`, or nullopt when their encoding is unknown or they are
// not valid text in it. A byte-order mark decides (UTF-32, UTF-8, UTF-16, in
// that order, and is dropped); else a zero byte among the first two means
// UTF-16 in machine order; else the encoding an XML declaration names; else
// UTF-8.
std::optional<std::u16string> DecodeListText(std::string_view bytes);

// Whether the text, after blanks, starts with XML markup.
bool IsXmlText(const std::u16string &text);

}  // namespace cfstandin::bundle

#endif
