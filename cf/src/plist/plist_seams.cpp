// The readers' test seams: property lists and string tables from memory.
#include <CFStandIn/Testing.h>

#include <memory>
#include <string_view>

#include "plist/plist_reader.h"
#include "plist/strings_table.h"

namespace {

// Feeds the three C entry points below, which read property lists and string tables from memory:
// each wraps its bytes here and passes the view to a reader. A null pointer or a length of zero or
// less gives the empty view, so a negative CFIndex never becomes a huge size_t.
std::string_view BytesOf(const UInt8 *bytes, CFIndex length) {
  if (bytes == nullptr || length <= 0) return {};
  return std::string_view(reinterpret_cast<const char *>(bytes), size_t(length));
}

}  // namespace

extern "C" {

CFTypeRef CFStandInCreatePropertyListFromBytes(const UInt8 *bytes, CFIndex length) {
  return cfstandin::plist::ReadPropertyList(BytesOf(bytes, length));
}

CFDictionaryRef CFStandInCreateStringsTableFromBytes(const UInt8 *bytes, CFIndex length) {
  return cfstandin::plist::ParseStringsTable(BytesOf(bytes, length));
}

CFArrayRef CFStandInCopyStringsTableValues(const UInt8 *bytes, CFIndex length, CFArrayRef keys) {
  cfstandin::plist::ReadFailure why;
  std::unique_ptr<cfstandin::plist::StringsTable> table =
      cfstandin::plist::ReadStringsTable(BytesOf(bytes, length), &why);
  if (!table) return nullptr;
  const CFIndex count = keys != nullptr ? CFArrayGetCount(keys) : 0;
  CFMutableArrayRef values = CFArrayCreateMutable(nullptr, count, &kCFTypeArrayCallBacks);
  for (CFIndex i = 0; i < count; ++i) {
    const CFTypeRef value = table->Find(CFArrayGetValueAtIndex(keys, i));
    // kCFNull holds the place of a key not found, so values[i] answers keys[i]. The array retains
    // each value, which Find only lends while the table lives.
    CFArrayAppendValue(values, value != nullptr ? value : kCFNull);
  }
  return values;
}

}  // extern "C"
