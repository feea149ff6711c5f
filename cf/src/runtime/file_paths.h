// File-system paths shared by file URLs and bundle paths: the working
// directory, and a path made absolute the way URL resolution does it.
#ifndef CFSTANDIN_FILE_PATHS_H
#define CFSTANDIN_FILE_PATHS_H

#include <CoreFoundation/CFURL.h>

#include <optional>
#include <string>

namespace cfstandin {

// An absolute path stays as it is given ("/a/b/../b/./c" included), but for
// trailing "/" (dropped, except for the root). A relative one is taken from
// the working directory, with its "." and ".." resolved as resolving a
// relative URL does (repeated "/" stay); from the root when there is no
// working directory.
std::string AbsolutePath(const std::string &path);

// The file-system path of a local file URL, resolved against its base as
// CFURLGetFileSystemRepresentation gives it (no trailing "/"), kept by the URL
// (valid while it lives); null for other URLs and paths that are not absolute.
const std::string *AbsoluteFileSystemPath(CFURLRef url);

// Whether `url` is the very URL a directory URL made from the absolute
// `path` would be (so it can stand for one, without making it).
bool IsDirectoryUrlOf(CFURLRef url, const std::string &path);

// The working directory; nothing when it cannot be had.
std::optional<std::string> WorkingDirectory();

}  // namespace cfstandin

#endif
