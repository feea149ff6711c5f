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
#include "runtime/once.h"

namespace cfstandin::bundle {

class FolderIndex {
 public:
  // The folder at `path` read; empty when it cannot be read. The tables are
  // made on first use, each only when its kind of lookup is asked for: a first
  // lookup by name neither sorts the folder nor files it by type.
  explicit FolderIndex(const std::string &path);
  FolderIndex(const FolderIndex &) = delete;
  FolderIndex &operator=(const FolderIndex &) = delete;

  // Name order; names beginning "._" (resource-fork companions) left out.
  const std::vector<const DirectoryEntry *> &entries() const;
  // The same entries in the order the directory gave them (no sort needed).
  const std::vector<DirectoryEntry> &listing() const { return listing_; }
  // The entries of a type, in name order; null when none.
  const std::vector<const DirectoryEntry *> *OfType(const std::string &type) const;
  // The entry a name finds; null when none does.
  const DirectoryEntry *Find(const std::string &name) const;

 private:
  // As the directory gave them; never changed after construction, so the
  // tables may point into it.
  std::vector<DirectoryEntry> listing_;
  mutable Once sortedOnce_;
  mutable std::vector<const DirectoryEntry *> sorted_;
  mutable Once typesOnce_;
  mutable std::unordered_map<std::string, std::vector<const DirectoryEntry *>> byType_;
  mutable Once namesOnce_;
  mutable std::unordered_map<std::string, const DirectoryEntry *> byName_;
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
