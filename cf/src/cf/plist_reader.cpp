// libplist's node tree turned into CoreFoundation objects through the public
// C API. libplist does the parsing; this file only converts.
#include "plist_reader.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "bundle_files.h"
#include "plist_text_check.h"
#include "runtime.h"

namespace cfstandin::bundle {
namespace {

// Deeper structures are dropped rather than risking the stack.
constexpr int kMaxDepth = 256;

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistFree>;

struct MallocFree {
  void operator()(void *p) const { std::free(p); }
};
using CText = std::unique_ptr<char, MallocFree>;

CFTypeRef Convert(plist_t node, int depth);

CFTypeRef ConvertArray(plist_t node, int depth) {
  Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  const uint32_t count = plist_array_get_size(node);
  for (uint32_t i = 0; i < count; ++i) {
    Owned<CFTypeRef> item(Convert(plist_array_get_item(node, i), depth + 1));
    if (item) CFArrayAppendValue(array.get(), item.get());
  }
  return array.release();
}

CFTypeRef ConvertDictionary(plist_t node, int depth) {
  Owned<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (iter == nullptr) return dictionary.release();
  std::unique_ptr<void, MallocFree> iterHolder(iter);
  for (;;) {
    char *rawKey = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, iter, &rawKey, &value);
    CText key(rawKey);
    if (value == nullptr) break;
    if (!key) continue;
    Owned<CFStringRef> cfKey(NewStringFromText(key.get()));
    Owned<CFTypeRef> cfValue(Convert(value, depth + 1));
    if (cfKey && cfValue) CFDictionarySetValue(dictionary.get(), cfKey.get(), cfValue.get());
  }
  return dictionary.release();
}

CFTypeRef ConvertScalar(plist_t node) {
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
      return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(text), CFIndex(length),
                                     kCFStringEncodingUTF8, false);
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char *bytes = plist_get_data_ptr(node, &length);
      if (length > uint64_t(std::numeric_limits<CFIndex>::max())) return nullptr;
      return CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(bytes),
                          bytes != nullptr ? CFIndex(length) : 0);
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return CFDateCreate(nullptr, double(seconds) + double(microseconds) / 1e6);
    }
    default:
      return nullptr;
  }
}

CFTypeRef Convert(plist_t node, int depth) {
  if (node == nullptr || depth > kMaxDepth) return nullptr;
  switch (plist_get_node_type(node)) {
    case PLIST_ARRAY:
      return ConvertArray(node, depth);
    case PLIST_DICT:
      return ConvertDictionary(node, depth);
    default:
      return ConvertScalar(node);
  }
}

}  // namespace

bool LooksLikePropertyList(std::string_view bytes) {
  if (bytes.substr(0, 6) == "bplist") return true;
  size_t start = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  while (start < bytes.size() &&
         (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' || bytes[start] == '\n')) {
    ++start;
  }
  const std::string_view rest = bytes.substr(start);
  return rest.substr(0, 5) == "<?xml" || rest.substr(0, 6) == "<plist" || rest.substr(0, 9) == "<!DOCTYPE";
}

CFTypeRef ReadPropertyList(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max() || !IsSafeToParse(bytes))
    return nullptr;
  UncountedScope quiet;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
  PlistHolder holder(root);
  if (!holder) return nullptr;
  return Convert(holder.get(), 0);
}

}  // namespace cfstandin::bundle
