// One resource folder's entries, filed the way resource lookups ask for them:
// by file name (a platform variant also under its plain name) and by type.
#ifndef CFSTANDIN_BUNDLE_FOLDER_INDEX_H
#define CFSTANDIN_BUNDLE_FOLDER_INDEX_H

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bundle_files.h"

namespace cfstandin::bundle {

struct FolderIndex {
  // Name order; names beginning "._" (resource-fork companions) left out.
  std::vector<DirectoryEntry> entries;
  std::unordered_map<std::string, size_t> byName;
  std::unordered_map<std::string, std::vector<size_t>> byType;
};

// The folder at `path` read and filed; empty when it cannot be read.
FolderIndex IndexFolder(const std::string &path);

// The types a name is filed under: the text after its last dot and the text
// after its first dot ("data.tar.gz": "gz", "tar.gz"; ".hidden": "hidden";
// "foo.": none).
std::vector<std::string> TypesOf(const std::string &name);

// The plain name of a macOS variant ("Icon-macos.png" -> "Icon.png",
// "a-b-macos.tar.gz" -> "a-b.tar.gz"); nothing for any other name.
std::optional<std::string> PlainNameOfVariant(const std::string &name);

}  // namespace cfstandin::bundle

#endif
