// A .strings table is read as any property list; only its root is checked.
// Text tables, the usual form and the only large one, are kept as compact
// pairs instead of a dictionary of string objects.
#include "plist/strings_table.h"

#include "plist/binary_reader.h"
#include "plist/list_text.h"
#include "plist/plist_reader.h"
#include "runtime/string_object.h"

namespace cfstandin::plist {
namespace {

// The units of bytes that the property-list reader reads as OpenStep text
// (not binary, not XML, in an encoding it knows); nullopt for any other.
std::optional<std::u16string> OpenStepTextOf(std::string_view bytes) {
  if (bytes.empty() || HasBinaryListHeader(bytes)) return std::nullopt;
  const std::optional<ListEncoding> detected = DetectListEncoding(bytes);
  if (!detected || (detected->encoding == kCFStringEncodingUTF8 && IsXmlText(detected->body)))
    return std::nullopt;
  std::optional<std::u16string> text = DecodeListText(bytes);
  if (!text || IsXmlText(*text)) return std::nullopt;
  return text;
}

}  // namespace

CFDictionaryRef ParseStringsTable(std::string_view bytes) {
  ReadFailure ignored;
  return ParseStringsTable(bytes, &ignored);
}

CFDictionaryRef ParseStringsTable(std::string_view bytes, ReadFailure *why) {
  UncountedScope quiet;
  if (bytes.empty()) {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
  }
  Owned<CFTypeRef> root(ReadPropertyList(bytes, why));
  if (!root) return nullptr;
  if (CFGetTypeID(root.get()) != CFDictionaryGetTypeID()) {
    if (why != nullptr) *why = "the root is not a dictionary";
    return nullptr;
  }
  return static_cast<CFDictionaryRef>(root.release());
}

CFTypeRef StringsTable::Find(CFTypeRef key) const {
  if (over_) {
    if (CFTypeRef found = CFDictionaryGetValue(over_.get(), key)) return found;
  }
  if (dictionary_) return CFDictionaryGetValue(dictionary_.get(), key);
  const String *text = AsString(key);
  return pairs_ && text != nullptr ? pairs_->Find(*text) : nullptr;
}

std::unique_ptr<StringsTable> ReadStringsTable(std::string_view bytes, ReadFailure *why) {
  UncountedScope quiet;
  if (std::optional<std::u16string> text = OpenStepTextOf(bytes)) {
    StringPairs::Builder pairs;
    switch (ReadOpenStepTable(*text, pairs, why)) {
      case TableText::kTable:
        if (std::optional<StringPairs> table = pairs.Finish())
          return std::make_unique<StringsTable>(std::move(*table));
        break;  // too large for the compact store: read as a dictionary
      case TableText::kNotTable:
        if (why != nullptr) *why = "the root is not a dictionary";
        return nullptr;
      case TableText::kBroken:
        return nullptr;
    }
  }
  Owned<CFDictionaryRef> dictionary(ParseStringsTable(bytes, why));
  if (!dictionary) return nullptr;
  return std::make_unique<StringsTable>(std::move(dictionary));
}

}  // namespace cfstandin::plist
