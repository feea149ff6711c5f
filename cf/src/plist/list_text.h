// The text of a property list or strings table that is not binary: its
// encoding found from its first bytes, as UTF-16 units.
#ifndef CFSTANDIN_LIST_TEXT_H
#define CFSTANDIN_LIST_TEXT_H

#include <CoreFoundation/CFString.h>

#include <optional>
#include <string>
#include <string_view>

namespace cfstandin::plist {

struct ListEncoding {
  CFStringEncoding encoding;
  std::string_view body;  // the bytes after a byte-order mark
};

// The encoding of `bytes`, or nullopt when it is unknown. A byte-order mark
// decides (UTF-32, UTF-8, UTF-16, in that order); else a zero byte among the
// first two means UTF-16 in machine order; else the encoding an XML
// declaration names; else UTF-8.
std::optional<ListEncoding> DetectListEncoding(std::string_view bytes);

// The units of `bytes` in that encoding, or nullopt when the encoding is
// unknown or they are not valid text in it.
std::optional<std::u16string> DecodeListText(std::string_view bytes);

// Whether the text (UTF-8, or units), after blanks, starts with XML markup.
bool IsXmlText(std::string_view utf8);
bool IsXmlText(const std::u16string &text);

}  // namespace cfstandin::plist

#endif
