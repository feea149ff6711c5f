// Where a bundle's executable is: its name and the folder it was found in.
#ifndef CFSTANDIN_BUNDLE_DIRECTORIES_H
#define CFSTANDIN_BUNDLE_DIRECTORIES_H

#include <optional>
#include <string>

namespace cfstandin::bundle {

class Bundle;

struct ExecutablePlace {
  std::string folder;  // absolute
  std::string name;    // relative to the folder; may hold a subfolder
};

// CFBundleExecutable when the key exists, else NSExecutable; when that is
// not a non-empty string, the folder's name without its extension.
std::string ExecutableName(const Bundle &bundle);

// The first of the layout's executable folders holding something by that
// name; nothing when none does or the name would leave the bundle.
std::optional<ExecutablePlace> FindExecutable(const Bundle &bundle);

}  // namespace cfstandin::bundle

#endif
