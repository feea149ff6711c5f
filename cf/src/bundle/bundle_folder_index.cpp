// Filing a folder's entries: one pass over the listing, hash tables for the
// two kinds of lookup, so a folder of n entries costs O(n) once per kind (each
// table only when its kind is asked for; name order only when listed).
#include "bundle/bundle_folder_index.h"

#include <algorithm>

namespace cfstandin::bundle {
namespace {

constexpr const char *kPlatformSuffix = "macos";

bool IsForkCompanion(const std::string &name) { return name.size() >= 2 && name[0] == '.' && name[1] == '_'; }

}  // namespace

std::vector<std::string> TypesOf(const std::string &name) {
  std::vector<std::string> types;
  const size_t last = name.rfind('.');
  if (last == std::string::npos) return types;
  if (last + 1 < name.size()) types.push_back(name.substr(last + 1));
  const size_t first = name.find('.');
  if (first != last) types.push_back(name.substr(first + 1));
  return types;
}

std::optional<std::string> PlainNameOfVariant(const std::string &name) {
  const size_t dash = name.rfind('-');
  if (dash == std::string::npos || dash == 0) return std::nullopt;
  size_t end = name.find('.', dash);
  if (end == std::string::npos) end = name.size();
  if (name.substr(dash + 1, end - dash - 1) != kPlatformSuffix) return std::nullopt;
  return name.substr(0, dash) + name.substr(end);
}

FolderIndex::FolderIndex(const std::string &path) : listing_(ListEntriesAsRead(path)) {
  listing_.erase(std::remove_if(listing_.begin(), listing_.end(),
                                [](const DirectoryEntry &entry) { return IsForkCompanion(entry.name); }),
                 listing_.end());
}

const std::vector<const DirectoryEntry *> &FolderIndex::entries() const {
  sortedOnce_.Run([this] {
    sorted_.reserve(listing_.size());
    for (const DirectoryEntry &entry : listing_) sorted_.push_back(&entry);
    std::sort(sorted_.begin(), sorted_.end(),
              [](const DirectoryEntry *a, const DirectoryEntry *b) { return a->name < b->name; });
  });
  return sorted_;
}

const std::vector<const DirectoryEntry *> *FolderIndex::OfType(const std::string &type) const {
  typesOnce_.Run([this] {
    for (const DirectoryEntry *entry : entries()) {
      for (const std::string &each : TypesOf(entry->name)) byType_[each].push_back(entry);
    }
  });
  auto found = byType_.find(type);
  return found != byType_.end() ? &found->second : nullptr;
}

const DirectoryEntry *FolderIndex::Find(const std::string &name) const {
  namesOnce_.Run([this] {
    byName_.reserve(listing_.size());
    for (const DirectoryEntry &entry : listing_) byName_.emplace(entry.name, &entry);
    // A variant takes its plain name over from a plain file of the same
    // folder, wherever either comes in the listing; of two variants of one
    // plain name, the later in name order.
    for (const DirectoryEntry &entry : listing_) {
      std::optional<std::string> plain = PlainNameOfVariant(entry.name);
      if (!plain) continue;
      const DirectoryEntry *&holder = byName_[*plain];
      const bool heldByVariant = holder != nullptr && holder->name != *plain;
      if (!heldByVariant || holder->name < entry.name) holder = &entry;
    }
  });
  auto found = byName_.find(name);
  return found != byName_.end() ? found->second : nullptr;
}

}  // namespace cfstandin::bundle
