// One resource folder's entries, filed the way resource lookups ask for them:
// by file name (a platform variant also under its plain name) and by type.
#ifndef CFSTANDIN_BUNDLE_FOLDER_INDEX_H
#define CFSTANDIN_BUNDLE_FOLDER_INDEX_H

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bundle/bundle_files.h"

namespace cfstandin::bundle {

class FolderIndex {
 public:
  // The folder at `path` read and filed by type; empty when it cannot be read.
  explicit FolderIndex(const std::string &path);
  FolderIndex(const FolderIndex &) = delete;
  FolderIndex &operator=(const FolderIndex &) = delete;

  // Name order; names beginning "._" (resource-fork companions) left out.
  const std::vector<DirectoryEntry> &entries() const { return entries_; }
  // The positions of the entries of a type, in name order; null when none.
  const std::vector<size_t> *OfType(const std::string &type) const;
  // The position of the entry a name finds; nothing when none does. The name
  // table is made on the first call: arrays of a type never need it.
  std::optional<size_t> Find(const std::string &name) const;

 private:
  std::vector<DirectoryEntry> entries_;
  std::unordered_map<std::string, std::vector<size_t>> byType_;
  mutable std::once_flag namesOnce_;
  mutable std::unordered_map<std::string, size_t> byName_;
};

// The types a name is filed under: the text after its last dot and the text
// after its first dot ("data.tar.gz": "gz", "tar.gz"; ".hidden": "hidden";
// "foo.": none).
std::vector<std::string> TypesOf(const std::string &name);

// The plain name of a macOS variant ("Icon-macos.png" -> "Icon.png",
// "a-b-macos.tar.gz" -> "a-b.tar.gz"); nothing for any other name.
std::optional<std::string> PlainNameOfVariant(const std::string &name);

}  // namespace cfstandin::bundle

#endif
