// Property lists of every form: the form is told from the first bytes, then
// one reader checks and builds in a single pass (binary_reader, xml_reader,
// openstep_parser). No other parser sees the bytes, so no check can disagree
// with what is read.
#include "plist/plist_reader.h"

#include <CFStandIn/Platform.h>

#include <optional>
#include <string>

#include "plist/binary_reader.h"
#include "plist/list_text.h"
#include "plist/openstep_parser.h"
#include "plist/xml_reader.h"
#include "runtime/runtime.h"
#include "runtime/string_encodings.h"

namespace cfstandin::plist {
namespace {

std::optional<std::string> Utf8Of(const std::u16string &units) {
  const EncodeResult measured =
      EncodeUnits(units.data(), units.size(), kCFStringEncodingUTF8, 0, false, nullptr, 0);
  if (size_t(measured.unitsConverted) != units.size()) return std::nullopt;  // an unpaired surrogate
  std::string utf8(size_t(measured.bytesUsed), '\0');
  EncodeUnits(units.data(), units.size(), kCFStringEncodingUTF8, 0, false,
              reinterpret_cast<UInt8 *>(utf8.data()), measured.bytesUsed);
  return utf8;
}

CFTypeRef ReadText(std::string_view bytes, ReadFailure *why) {
  std::optional<ListEncoding> detected = DetectListEncoding(bytes);
  if (!detected) {
    *why = "unknown text encoding";
    return nullptr;
  }
  // UTF-8 XML, the usual info file, is read as it is: each string is checked
  // as UTF-8 where it is made.
  if (detected->encoding == kCFStringEncodingUTF8 && IsXmlText(detected->body))
    return ReadXmlList(detected->body, why);
  std::optional<std::u16string> text = DecodeListText(bytes);
  if (!text) {
    *why = "text not valid in its encoding";
    return nullptr;
  }
  if (!IsXmlText(*text)) return ParseOpenStepText(*text, why);
  // XML in any other encoding is read as UTF-8.
  std::optional<std::string> utf8 = Utf8Of(*text);
  if (!utf8) {
    *why = "an unpaired surrogate in the text";
    return nullptr;
  }
  return ReadXmlList(*utf8, why);
}

}  // namespace

CFTypeRef ReadPropertyList(std::string_view bytes) {
  ReadFailure ignored;
  return ReadPropertyList(bytes, &ignored);
}

CFTypeRef ReadPropertyList(std::string_view bytes, ReadFailure *why) {
  ReadFailure local;
  if (why == nullptr) why = &local;
  why->clear();
  if (bytes.empty()) {
    *why = "empty";
    return nullptr;
  }
  UncountedScope quiet;
  // Bytes that claim the binary form but are not a sound binary list are
  // read as text, as the framework tries its other readers.
  if (HasBinaryListHeader(bytes)) {
    if (CFTypeRef root = ReadBinaryList(bytes, why)) return root;
    if (why->empty()) *why = "a root with no CoreFoundation form (a UID)";
    ReadFailure asText;
    if (CFTypeRef root = ReadText(bytes, &asText)) {
      why->clear();
      return root;
    }
    return nullptr;
  }
  CFTypeRef root = ReadText(bytes, why);
  if (root == nullptr && why->empty()) *why = "a root with no CoreFoundation form (a UID)";
  return root;
}

void LogUnreadList(const std::string &path, const ReadFailure &why) {
  const std::string message = path + ": not read as a property list: " + why;
  CFStandInSystemLog(message.c_str());
}

}  // namespace cfstandin::plist
