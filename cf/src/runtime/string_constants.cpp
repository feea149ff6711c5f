// Constant strings: CFSTR text interned once, never freed, and the bundle key
// constants the framework exports.
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFString.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "runtime/string_encodings.h"
#include "runtime/string_object.h"

namespace cfstandin {
namespace {

struct InternTable {
  std::mutex lock;
  std::unordered_map<std::string, String *> strings;
};

InternTable &Interned() {
  static InternTable *table = new InternTable;  // constants live for the process
  return *table;
}

CFStringRef InternConstant(const char *text) {
  if (text == nullptr) return nullptr;
  InternTable &table = Interned();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.strings.find(text);
  if (found != table.strings.end()) return static_cast<CFStringRef>(ToRef(found->second));
  // Literal text is UTF-8; bytes that are not fall back to Latin 1, so a constant always exists.
  std::u16string units;
  const size_t length = std::strlen(text);
  const UInt8 *bytes = reinterpret_cast<const UInt8 *>(text);
  if (!DecodeBytes(bytes, length, kCFStringEncodingUTF8, false, &units)) {
    DecodeBytes(bytes, length, kCFStringEncodingISOLatin1, false, &units);
  }
  String *string = String::Make(units);
  string->SetConstantText(text);
  string->MakeConstant();
  table.strings.emplace(text, string);
  return static_cast<CFStringRef>(ToRef(string));
}

}  // namespace
}  // namespace cfstandin

extern "C" {

// Not counted: CFSTR is a compile-time constant in the real framework, not a call.
CFStringRef __CFStringMakeConstantString(const char *cStr) { return cfstandin::InternConstant(cStr); }

// Outside a function CFSTR cannot keep its answer (a statement expression).
const CFStringRef kCFBundleInfoDictionaryVersionKey =
    __CFStringMakeConstantString("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = __CFStringMakeConstantString("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = __CFStringMakeConstantString("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = __CFStringMakeConstantString("CFBundleVersion");
const CFStringRef kCFBundleDevelopmentRegionKey = __CFStringMakeConstantString("CFBundleDevelopmentRegion");
const CFStringRef kCFBundleNameKey = __CFStringMakeConstantString("CFBundleName");
const CFStringRef kCFBundleLocalizationsKey = __CFStringMakeConstantString("CFBundleLocalizations");

}  // extern "C"
