// Encoding detection for text lists, then decoding with the string encodings.
#include "plist/list_text.h"

#include <CoreFoundation/CFString.h>

#include <cctype>

#include "runtime/string_encodings.h"

namespace cfstandin::plist {
namespace {

// Turns the raw bytes of a text list into UTF-16 units and tells XML from other text.
// DetectListEncoding tries the byte-order marks, then a zero byte, then DeclaredEncoding, and
// stops at the first that answers. DecodeListText decodes only the body it returns, so a mark
// never reaches a parser. No state is kept between calls.
struct Mark {
  // The UTF-32 marks hold zero bytes, so their length is given. Measured as a C string, the
  // big-endian one would be empty and match every input.
  std::string_view bytes;
  CFStringEncoding encoding;
};

// Longer marks first: the UTF-32 little-endian mark begins like UTF-16's.
constexpr Mark kMarks[] = {
    {std::string_view("\x00\x00\xFE\xFF", 4), kCFStringEncodingUTF32BE},
    {std::string_view("\xFF\xFE\x00\x00", 4), kCFStringEncodingUTF32LE},
    {"\xEF\xBB\xBF", kCFStringEncodingUTF8},
    {"\xFE\xFF", kCFStringEncodingUTF16BE},
    {"\xFF\xFE", kCFStringEncodingUTF16LE},
};

struct NamedEncoding {
  // Compared whole with a name already lowered, so an entry with a capital would never match.
  std::string_view name;  // lower case
  CFStringEncoding encoding;
};

constexpr NamedEncoding kDeclaredEncodings[] = {
    {"utf-8", kCFStringEncodingUTF8},
    {"us-ascii", kCFStringEncodingASCII},
    {"iso-8859-1", kCFStringEncodingISOLatin1},
    {"latin1", kCFStringEncodingISOLatin1},
    {"macintosh", kCFStringEncodingMacRoman},
    {"x-mac-roman", kCFStringEncodingMacRoman},
    {"windows-1252", kCFStringEncodingWindowsLatin1},
};

// The encoding an XML declaration at the start names: UTF-8 without one,
// nullopt for a name not known.
std::optional<CFStringEncoding> DeclaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml") return kCFStringEncodingUTF8;
  // Without a "?>" find gives npos, and the search runs over all the bytes.
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  const size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return kCFStringEncodingUTF8;
  const size_t open = declaration.find_first_of("\"'", key);
  if (open == std::string_view::npos) return kCFStringEncodingUTF8;
  // The closing quote must be the same character as the opening one: encoding='UTF-8' gives UTF-8,
  // lowered below to utf-8.
  const size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string name(declaration.substr(open + 1, close - open - 1));
  // The cast keeps bytes from 0x80 up from reaching tolower as negative values, which is
  // undefined.
  for (char &c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedEncoding &known : kDeclaredEncodings) {
    if (known.name == name) return known.encoding;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ListEncoding> DetectListEncoding(std::string_view bytes) {
  std::optional<CFStringEncoding> encoding;
  for (const Mark &mark : kMarks) {
    if (bytes.substr(0, mark.bytes.size()) == mark.bytes) {
      bytes.remove_prefix(mark.bytes.size());
      encoding = mark.encoding;
      break;
    }
  }
  constexpr CFStringEncoding kMachineUtf16 =
      __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? kCFStringEncodingUTF16BE : kCFStringEncodingUTF16LE;
  // UTF-16 "<" is 3C 00 or 00 3C, so either place counts.
  if (!encoding && bytes.size() >= 2 && (bytes[0] == 0 || bytes[1] == 0)) encoding = kMachineUtf16;
  if (!encoding) encoding = DeclaredEncoding(bytes);
  if (!encoding) return std::nullopt;
  // The body is a view into the caller's bytes, which must outlive it.
  return ListEncoding{*encoding, bytes};
}

std::optional<std::u16string> DecodeListText(std::string_view bytes) {
  std::optional<ListEncoding> detected = DetectListEncoding(bytes);
  if (!detected) return std::nullopt;
  std::u16string units;
  if (!DecodeBytes(reinterpret_cast<const UInt8 *>(detected->body.data()), detected->body.size(),
                   detected->encoding, false, &units))
    return std::nullopt;
  return units;
}

// Works before decoding, since UTF-8 bytes of non-ASCII characters are never below 0x80. Empty or
// blank text gives false.
bool IsXmlText(std::string_view utf8) {
  for (char c : utf8) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '<';
  }
  return false;
}

bool IsXmlText(const std::u16string &text) {
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
    return c == u'<';
  }
  return false;
}

}  // namespace cfstandin::plist
