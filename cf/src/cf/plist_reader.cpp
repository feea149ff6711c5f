// Property lists of every form. Binary and XML lists are checked, then parsed
// by libplist, whose node tree is turned into CoreFoundation objects through
// the public C API; the OpenStep text form has its own reader.
#include "plist_reader.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "bundle_files.h"
#include "list_text.h"
#include "openstep_parser.h"
#include "plist_check.h"
#include "runtime.h"
#include "string_encodings.h"
#include "string_object.h"

namespace cfstandin::bundle {
namespace {

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistFree>;

struct MallocFree {
  void operator()(void *p) const { std::free(p); }
};
using CText = std::unique_ptr<char, MallocFree>;

// Values with no CoreFoundation form (UIDs) come back null and are left out;
// a value that cannot be kept as it is (a string that is not UTF-8) clears
// `sound`, which refuses the whole list. The checks bound the nesting first.
CFTypeRef Convert(plist_t node, bool *sound);

CFTypeRef ConvertArray(plist_t node, bool *sound) {
  Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  // The iterator, not an index: libplist finds the n-th item of a parsed
  // array by walking its list, so indexing would be quadratic.
  plist_array_iter iter = nullptr;
  plist_array_new_iter(node, &iter);
  if (iter == nullptr) return array.release();
  std::unique_ptr<void, MallocFree> iterHolder(iter);
  while (*sound) {
    plist_t value = nullptr;
    plist_array_next_item(node, iter, &value);
    if (value == nullptr) break;
    Owned<CFTypeRef> item(Convert(value, sound));
    if (item) CFArrayAppendValue(array.get(), item.get());
  }
  return array.release();
}

CFTypeRef ConvertDictionary(plist_t node, bool *sound) {
  Owned<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (iter == nullptr) return dictionary.release();
  std::unique_ptr<void, MallocFree> iterHolder(iter);
  while (*sound) {
    char *rawKey = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, iter, &rawKey, &value);
    CText key(rawKey);
    if (value == nullptr) break;
    if (!key) continue;
    // Straight from libplist's text: no std::string on the way.
    Owned<CFStringRef> cfKey(NewStringFromUtf8(key.get()));
    if (!cfKey) *sound = false;
    Owned<CFTypeRef> cfValue(Convert(value, sound));
    if (cfKey && cfValue) CFDictionarySetValue(dictionary.get(), cfKey.get(), cfValue.get());
  }
  return dictionary.release();
}

// The seconds since 2001 of a date node. libplist 2.2 hands them out only as
// 32-bit whole seconds, so the node is written as a one-object binary list,
// which holds the exact 64-bit float after its marker.
std::optional<double> DateSeconds(plist_t node) {
  char *bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(node, &bytes, &length);
  std::unique_ptr<char, MallocFree> holder(bytes);
  constexpr size_t kFirstObject = 8;
  if (bytes == nullptr || length < kFirstObject + 9 ||
      static_cast<unsigned char>(bytes[kFirstObject]) != 0x33)
    return std::nullopt;
  uint64_t bits = 0;
  for (size_t i = 1; i <= 8; ++i) bits = bits << 8 | static_cast<unsigned char>(bytes[kFirstObject + i]);
  double seconds = 0;
  std::memcpy(&seconds, &bits, sizeof seconds);
  return seconds;
}

CFTypeRef ConvertScalar(plist_t node, bool *sound) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return CFRetain(value != 0 ? kCFBooleanTrue : kCFBooleanFalse);
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // No unsigned CoreFoundation number: values above the signed range keep their bits.
      const SInt64 signedValue = static_cast<SInt64>(value);
      return CFNumberCreate(nullptr, kCFNumberSInt64Type, &signedValue);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
    }
    case PLIST_STRING: {
      // The pointer form: libplist's copying form aborts on a NUL inside.
      uint64_t length = 0;
      const char *text = plist_get_string_ptr(node, &length);
      if (text == nullptr || length > uint64_t(std::numeric_limits<CFIndex>::max())) return nullptr;
      // What CFStringCreateWithBytes does for UTF-8, without its call counting.
      CFStringRef string = NewStringFromUtf8(std::string_view(text, size_t(length)));
      if (string == nullptr) *sound = false;
      return string;
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char *bytes = plist_get_data_ptr(node, &length);
      if (length > uint64_t(std::numeric_limits<CFIndex>::max())) return nullptr;
      return CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(bytes),
                          bytes != nullptr ? CFIndex(length) : 0);
    }
    case PLIST_DATE: {
      std::optional<double> seconds = DateSeconds(node);
      if (!seconds) *sound = false;
      return seconds ? CFDateCreate(nullptr, *seconds) : nullptr;
    }
    default:
      return nullptr;
  }
}

CFTypeRef Convert(plist_t node, bool *sound) {
  if (node == nullptr) return nullptr;
  switch (plist_get_node_type(node)) {
    case PLIST_ARRAY:
      return ConvertArray(node, sound);
    case PLIST_DICT:
      return ConvertDictionary(node, sound);
    default:
      return ConvertScalar(node, sound);
  }
}

// Bytes that passed their check, through libplist.
CFTypeRef ParseWithLibplist(std::string_view bytes) {
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
  PlistHolder holder(root);
  if (!holder) return nullptr;
  bool sound = true;
  Owned<CFTypeRef> converted(Convert(holder.get(), &sound));
  return sound ? converted.release() : nullptr;
}

std::optional<std::string> Utf8Of(const std::u16string &units) {
  const EncodeResult measured =
      EncodeUnits(units.data(), units.size(), kCFStringEncodingUTF8, 0, false, nullptr, 0);
  if (size_t(measured.unitsConverted) != units.size()) return std::nullopt;  // an unpaired surrogate
  std::string utf8(size_t(measured.bytesUsed), '\0');
  EncodeUnits(units.data(), units.size(), kCFStringEncodingUTF8, 0, false,
              reinterpret_cast<UInt8 *>(utf8.data()), measured.bytesUsed);
  return utf8;
}

}  // namespace

CFTypeRef ReadPropertyList(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  UncountedScope quiet;
  if (bytes.substr(0, 6) == "bplist") return IsSoundBinaryList(bytes) ? ParseWithLibplist(bytes) : nullptr;
  // UTF-8 XML, the usual info file, goes to libplist as it is once checked.
  std::optional<ListEncoding> detected = DetectListEncoding(bytes);
  if (!detected) return nullptr;
  const std::string_view body = detected->body;
  if (detected->encoding == kCFStringEncodingUTF8 && IsXmlText(body)) {
    return IsWellFormedUtf8(reinterpret_cast<const UInt8 *>(body.data()), body.size()) && IsSoundXmlList(body)
               ? ParseWithLibplist(body)
               : nullptr;
  }
  std::optional<std::u16string> text = DecodeListText(bytes);
  if (!text) return nullptr;
  if (!IsXmlText(*text)) return ParseOpenStepText(*text);
  // libplist reads UTF-8 alone: XML in any other encoding is written as such.
  std::optional<std::string> utf8 = Utf8Of(*text);
  return utf8 && IsSoundXmlList(*utf8) ? ParseWithLibplist(*utf8) : nullptr;
}

}  // namespace cfstandin::bundle
