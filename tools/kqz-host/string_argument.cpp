// Fills a fresh CFStringKQZ's instance data. The wrapper's destructor (the
// base class's) releases the reference stored here.
#include "string_argument.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstring>

namespace kqzhost {

hostsim::Object MakeStringArgument(hostsim::Host &host, const std::string &utf8) {
  hostsim::Object object = host.newObject("CFStringKQZ");
  if (!object || host.cfTag(object.get()) != hostsim::kCFObjectTag) return {};
  CFStringRef string =
      CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(utf8.data()),
                              static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
  if (string == nullptr) return {};
  // The reference is the first field of the instance data, right after the header.
  std::memcpy(reinterpret_cast<char *>(object.get()) + kREALObjectHeaderSize, &string, sizeof string);
  return object;
}

}  // namespace kqzhost
