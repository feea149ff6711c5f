// Lexical file-system paths, shared by file URLs and bundle paths: the working
// directory and the one normal form both are kept in.
#ifndef CFSTANDIN_FILE_PATHS_H
#define CFSTANDIN_FILE_PATHS_H

#include <CoreFoundation/CFURL.h>

#include <optional>
#include <string>

namespace cfstandin {

// "/a//./b/../c" -> "/a/c", "/.." -> "/": ".", ".." and repeated "/" resolved
// without asking the disk (links are not followed), no trailing "/" except for
// the root. `absolutePath` starts with "/".
std::string NormalizeAbsolutePath(const std::string &absolutePath);

// The absolute path of a local file URL in the normal form above, kept by
// the URL (valid while it lives); null for other URLs and relative paths.
const std::string *StandardFileSystemPath(CFURLRef url);

// The working directory; nothing when it cannot be had.
std::optional<std::string> WorkingDirectory();

}  // namespace cfstandin

#endif
