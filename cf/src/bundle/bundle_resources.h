// Resource lookup inside a bundle: the non-localized place first, then the
// search languages' .lproj folders. Names from outside never leave the bundle.
#ifndef CFSTANDIN_BUNDLE_RESOURCES_H
#define CFSTANDIN_BUNDLE_RESOURCES_H

#include <optional>
#include <string>

namespace cfstandin::bundle {

class Bundle;

// The path of the resource `<name>.<type>` (a name may hold a subfolder, as
// in "Sub/Table") found in the bundle's usual search; nothing when there is
// none or the name would leave the bundle.
std::optional<std::string> FindResourcePath(const Bundle &bundle, const std::string &name,
                                            const std::string &type);

}  // namespace cfstandin::bundle

#endif
