// One resource folder's entries, filed the way resource lookups ask for them:
// by file name (a platform variant also under its plain name) and by type.
#ifndef CFSTANDIN_BUNDLE_FOLDER_INDEX_H
#define CFSTANDIN_BUNDLE_FOLDER_INDEX_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/once.h"

namespace cfstandin::bundle {

// An entry as the directory gave it; the name lives in its index's storage.
struct FolderEntry {
  std::string_view name;
  // A directory as the listing names it (a symbolic link to one is not),
  // or, named no kind, as the file itself is.
  bool isDirectory;
};

class FolderIndex {
 public:
  // The folder at `path` read; empty when it cannot be read. The tables are
  // made on first use, each only when its kind of lookup is asked for: a first
  // lookup by name neither sorts the folder nor files it by type.
  explicit FolderIndex(const std::string &path);
  FolderIndex(const FolderIndex &) = delete;
  FolderIndex &operator=(const FolderIndex &) = delete;

  // Name order; names beginning "._" (resource-fork companions) left out.
  const std::vector<const FolderEntry *> &entries() const;
  // The same entries in the order the directory gave them (no sort needed).
  const std::vector<FolderEntry> &listing() const { return listing_; }
  // The entries of a type, in name order; null when none.
  const std::vector<const FolderEntry *> *OfType(std::string_view type) const;
  // The entry a name finds; null when none does.
  const FolderEntry *Find(std::string_view name) const;

 private:
  // A place of the name table: the name's hash and which entry it finds.
  struct Slot {
    uint32_t hash;
    uint32_t entry;  // index + 1 into listing_; 0: free. kByPlainName: filed under its plain name
  };
  static constexpr uint32_t kByPlainName = 0x80000000u;

  std::string_view Keep(std::string_view name);
  void FileNames() const;
  // The slot holding `name`, else the free slot where it goes.
  Slot &SlotFor(std::string_view name, uint32_t hash) const;

  // The names, back to back in blocks that never move, so that the entries
  // and the tables may point into them: no allocation per name.
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockRoom_ = 0;
  char *blockEnd_ = nullptr;
  // As the directory gave them; never changed after construction.
  std::vector<FolderEntry> listing_;
  mutable Once sortedOnce_;
  mutable std::vector<const FolderEntry *> sorted_;
  mutable Once typesOnce_;
  mutable std::unordered_map<std::string_view, std::vector<const FolderEntry *>> byType_;
  // Open addressing, a power of two in size, at most half full.
  mutable Once namesOnce_;
  mutable std::vector<Slot> slots_;
};

// The types a name is filed under: the text after its last dot and the text
// after its first dot ("data.tar.gz": "gz", "tar.gz"; ".hidden": "hidden";
// "foo.": none). Views into `name`.
struct EntryTypes {
  std::string_view type[2];
  int count = 0;
};
EntryTypes TypesOf(std::string_view name);

// Where the platform suffix of a macOS variant begins ("Icon-macos.png": 4,
// at its "-"); nothing for any other name. Its plain name is the name without
// the six characters of "-macos" there ("Icon.png", "a-b-macos.tar.gz" ->
// "a-b.tar.gz").
std::optional<size_t> VariantSuffixAt(std::string_view name);
// The plain name of a macOS variant; nothing for any other name.
std::optional<std::string> PlainNameOfVariant(std::string_view name);

}  // namespace cfstandin::bundle

#endif
