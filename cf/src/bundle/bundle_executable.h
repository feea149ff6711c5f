// Where a bundle's executable is: its name and the folder it was found in.
#ifndef CFSTANDIN_BUNDLE_EXECUTABLE_H
#define CFSTANDIN_BUNDLE_EXECUTABLE_H

#include <optional>
#include <string>

namespace cfstandin::bundle {

class Bundle;

struct ExecutablePlace {
  std::string folder;  // absolute
  std::string name;    // as the bundle names it: relative to the folder (may hold
                       // "/" and ".."), or an absolute path of its own
  std::string path;    // what was found: the name resolved against the folder
};

// CFBundleExecutable when the key exists, else NSExecutable; when that is
// not a non-empty string, the folder's name without its extension.
std::string ExecutableName(const Bundle &bundle);

// The first of the layout's executable folders holding something by that
// name (an absolute name ignores the folder); nothing when none does.
std::optional<ExecutablePlace> FindExecutable(const Bundle &bundle);

}  // namespace cfstandin::bundle

#endif
