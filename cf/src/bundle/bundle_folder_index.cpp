// Filing a folder's entries: one pass over the listing, hash tables for the
// two kinds of lookup, so a folder of n entries costs O(n) once (the name
// table only when a name is asked for).
#include "bundle/bundle_folder_index.h"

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

FolderIndex::FolderIndex(const std::string &path) {
  for (DirectoryEntry &entry : ListEntries(path)) {
    if (!IsForkCompanion(entry.name)) entries_.push_back(std::move(entry));
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    for (const std::string &type : TypesOf(entries_[i].name)) byType_[type].push_back(i);
  }
}

const std::vector<size_t> *FolderIndex::OfType(const std::string &type) const {
  auto found = byType_.find(type);
  return found != byType_.end() ? &found->second : nullptr;
}

std::optional<size_t> FolderIndex::Find(const std::string &name) const {
  std::call_once(namesOnce_, [this] {
    byName_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) byName_.emplace(entries_[i].name, i);
    // A variant takes its plain name over from a plain file of the same
    // folder, whichever comes first in the listing.
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (std::optional<std::string> plain = PlainNameOfVariant(entries_[i].name)) byName_[*plain] = i;
    }
  });
  auto found = byName_.find(name);
  if (found == byName_.end()) return std::nullopt;
  return found->second;
}

}  // namespace cfstandin::bundle
