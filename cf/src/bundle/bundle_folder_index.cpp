// Filing a folder's entries: one pass over the listing, a table for each of
// the two kinds of lookup, so a folder of n entries costs O(n) once per kind
// (each table only when its kind is asked for; name order only when listed).
// The names are kept once, as the directory gave them; the tables point into
// them.
#include "bundle/bundle_folder_index.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "bundle/bundle_files.h"

namespace cfstandin::bundle {
namespace {

constexpr std::string_view kPlatformSuffix = "macos";
// "-" and the suffix.
constexpr size_t kVariantMarkLength = 1 + kPlatformSuffix.size();

// Blocks of names: small folders take little room, large ones few blocks.
constexpr size_t kFirstBlock = 4096;
constexpr size_t kLargestBlock = 256 * 1024;

bool IsForkCompanion(std::string_view name) { return name.size() >= 2 && name[0] == '.' && name[1] == '_'; }

uint32_t HashOf(std::string_view name) { return static_cast<uint32_t>(std::hash<std::string_view>{}(name)); }

// Whether `key` is the plain name of the variant `name` whose suffix is at `at`.
bool IsPlainNameOf(std::string_view key, std::string_view name, size_t at) {
  return key.size() + kVariantMarkLength == name.size() && key.substr(0, at) == name.substr(0, at) &&
         key.substr(at) == name.substr(at + kVariantMarkLength);
}

// Room for `count` names, at most half full.
size_t TableSizeFor(size_t count) {
  size_t size = 16;
  while (size < 2 * count) size *= 2;
  return size;
}

}  // namespace

EntryTypes TypesOf(std::string_view name) {
  EntryTypes types;
  const size_t last = name.rfind('.');
  if (last == std::string_view::npos) return types;
  if (last + 1 < name.size()) types.type[types.count++] = name.substr(last + 1);
  const size_t first = name.find('.');
  if (first != last) types.type[types.count++] = name.substr(first + 1);
  return types;
}

std::optional<size_t> VariantSuffixAt(std::string_view name) {
  const size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  size_t end = name.find('.', dash);
  if (end == std::string_view::npos) end = name.size();
  if (name.substr(dash + 1, end - dash - 1) != kPlatformSuffix) return std::nullopt;
  return dash;
}

std::optional<std::string> PlainNameOfVariant(std::string_view name) {
  const std::optional<size_t> at = VariantSuffixAt(name);
  if (!at) return std::nullopt;
  std::string plain(name.substr(0, *at));
  plain.append(name.substr(*at + kVariantMarkLength));
  return plain;
}

FolderIndex::FolderIndex(const std::string &path) {
  DirectoryReader reader(path);
  std::string_view name;
  EntryKind kind;
  while (reader.Next(&name, &kind)) {
    if (IsForkCompanion(name)) continue;
    // Some file systems leave the kind out: ask once.
    if (kind == EntryKind::kUnknown) kind = reader.KindOf(name);
    listing_.push_back(FolderEntry{Keep(name), kind == EntryKind::kDirectory});
  }
}

std::string_view FolderIndex::Keep(std::string_view name) {
  if (name.size() > blockRoom_) {
    // Each block twice the one before, up to the largest.
    size_t size = kFirstBlock;
    for (size_t i = 0; i < blocks_.size() && size < kLargestBlock; ++i) size *= 2;
    size = std::max(size, name.size());
    blocks_.emplace_back(new char[size]);
    blockEnd_ = blocks_.back().get() + size;
    blockRoom_ = size;
  }
  char *kept = blockEnd_ - blockRoom_;
  std::memcpy(kept, name.data(), name.size());
  blockRoom_ -= name.size();
  return std::string_view(kept, name.size());
}

const std::vector<const FolderEntry *> &FolderIndex::entries() const {
  sortedOnce_.Run([this] {
    sorted_.reserve(listing_.size());
    for (const FolderEntry &entry : listing_) sorted_.push_back(&entry);
    std::sort(sorted_.begin(), sorted_.end(),
              [](const FolderEntry *a, const FolderEntry *b) { return a->name < b->name; });
  });
  return sorted_;
}

const std::vector<const FolderEntry *> *FolderIndex::OfType(std::string_view type) const {
  typesOnce_.Run([this] {
    for (const FolderEntry *entry : entries()) {
      const EntryTypes types = TypesOf(entry->name);
      for (int i = 0; i < types.count; ++i) byType_[types.type[i]].push_back(entry);
    }
  });
  auto found = byType_.find(type);
  return found != byType_.end() ? &found->second : nullptr;
}

FolderIndex::Slot &FolderIndex::SlotFor(std::string_view name, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot &slot = slots_[at];
    if (slot.entry == 0) return slot;
    if (slot.hash != hash) continue;
    const std::string_view held = listing_[(slot.entry & ~kByPlainName) - 1].name;
    if ((slot.entry & kByPlainName) == 0 ? held == name : IsPlainNameOf(name, held, *VariantSuffixAt(held)))
      return slot;
  }
}

void FolderIndex::FileNames() const {
  slots_.assign(TableSizeFor(listing_.size()), Slot{0, 0});
  std::vector<uint32_t> variants;
  for (uint32_t i = 0; i < listing_.size(); ++i) {
    const std::string_view name = listing_[i].name;
    const uint32_t hash = HashOf(name);
    Slot &slot = SlotFor(name, hash);
    if (slot.entry == 0) slot = Slot{hash, i + 1};
    // Most names hold no "-": the variant test only for those that do.
    if (std::memchr(name.data(), '-', name.size()) != nullptr && VariantSuffixAt(name)) variants.push_back(i);
  }
  // Room for the plain names too: the names filed so far moved to a larger
  // table (each is there once, so each goes to the first free slot).
  const size_t size = TableSizeFor(listing_.size() + variants.size());
  if (size > slots_.size()) {
    std::vector<Slot> filed(size, Slot{0, 0});
    for (const Slot &slot : slots_) {
      if (slot.entry == 0) continue;
      size_t at = slot.hash & (size - 1);
      while (filed[at].entry != 0) at = (at + 1) & (size - 1);
      filed[at] = slot;
    }
    slots_.swap(filed);
  }
  // A variant takes its plain name over from a plain file of the same
  // folder, wherever either comes in the listing; of two variants of one
  // plain name, the later in name order.
  for (uint32_t i : variants) {
    const FolderEntry &entry = listing_[i];
    const std::string plain = *PlainNameOfVariant(entry.name);
    const uint32_t hash = HashOf(plain);
    Slot &holder = SlotFor(plain, hash);
    const bool heldByVariant = holder.entry != 0 && (holder.entry & kByPlainName) != 0;
    if (!heldByVariant || listing_[(holder.entry & ~kByPlainName) - 1].name < entry.name)
      holder = Slot{hash, (i + 1) | kByPlainName};
  }
}

const FolderEntry *FolderIndex::Find(std::string_view name) const {
  namesOnce_.Run([this] { FileNames(); });
  const Slot &slot = SlotFor(name, HashOf(name));
  return slot.entry != 0 ? &listing_[(slot.entry & ~kByPlainName) - 1] : nullptr;
}

}  // namespace cfstandin::bundle
