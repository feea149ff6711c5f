// CFStringKQZ arguments made from text: the host fills the wrapper as the
// sibling's constructor would, and the base class releases what it holds.
#include "string_argument.h"

#include "cf_ref.h"

namespace kqzhost {

hostsim::Object MakeStringArgument(hostsim::Host &host, const std::string &utf8) {
  CFOwned<CFStringRef> string(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(utf8.data()),
                                                      static_cast<CFIndex>(utf8.size()),
                                                      kCFStringEncodingUTF8, false));
  if (!string) return {};
  hostsim::Object object = host.newWrapper("CFStringKQZ", string.get());
  // An instance the base class did not construct is no argument a host would pass.
  if (!object || host.cfTag(object.get()) != hostsim::kCFObjectTag) return {};
  return object;
}

}  // namespace kqzhost
