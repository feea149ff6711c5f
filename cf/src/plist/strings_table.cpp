// A .strings table is read as any property list; only its root is checked.
#include "plist/strings_table.h"

#include "plist/plist_reader.h"
#include "runtime/runtime.h"

namespace cfstandin::plist {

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

}  // namespace cfstandin::plist
