// The compact pairs of a text strings table: the store, its index, and the
// values made on demand.
#include "plist/string_pairs.h"

#include <cstring>
#include <utility>

#include "runtime/runtime.h"
#include "runtime/string_object.h"

namespace cfstandin::plist {
namespace {

// FNV-1a over the units, whatever store they come from, its high half folded
// into the low one that picks the slot.
template <typename Unit>
uint64_t HashUnits(const Unit *units, size_t count) {
  // Finish places keys by this hash and Find looks them up by it, so both must go on using the
  // same function. The fold leaves the high half as it was, and slots keep that half to tell keys
  // apart.
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ uint16_t(units[i])) * 1099511628211ull;
  return hash ^ (hash >> 32);
}

bool FitsEightBits(std::u16string_view units) {
  // Or-ing keeps any high bit seen, so one unit of 0x100 or more sends the whole text to the
  // 16-bit store. Empty text fits eight bits.
  char16_t any = 0;
  for (char16_t unit : units) any |= unit;
  return any < 0x100;
}

}  // namespace

StringPairs::StringPairs(StringPairs &&other) noexcept
    : narrow_(std::move(other.narrow_)),
      wide_(std::move(other.wide_)),
      entries_(std::move(other.entries_)),
      count_(std::exchange(other.count_, 0)),
      slots_(std::move(other.slots_)),
      mask_(other.mask_) {}

StringPairs::~StringPairs() {
  for (uint32_t i = 0; i < count_; ++i) ReleaseObject(entries_[i].made.load(std::memory_order_acquire));
}

bool StringPairs::Matches(const Text &text, std::u16string_view units) const {
  const size_t length = text.length & ~Text::kWide;
  if (length != units.size()) return false;
  if ((text.length & Text::kWide) != 0)
    return std::memcmp(wide_.data() + text.at, units.data(), length * sizeof(char16_t)) == 0;
  // Unsigned, so that a stored 0xE9 equals the unit 0x00E9; as a signed char it would compare as
  // -23.
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(narrow_.data()) + text.at;
  for (size_t i = 0; i < length; ++i) {
    if (bytes[i] != units[i]) return false;
  }
  return true;
}

CFTypeRef StringPairs::Find(const String &key) const {
  const std::u16string_view units = key.units();
  const uint64_t hash = HashUnits(units.data(), units.size());
  // Linear probing ends at the key or at an empty slot; Finish leaves at least half the slots
  // empty, so there is one to stop at.
  for (uint64_t index = hash & mask_;; index = (index + 1) & mask_) {
    const uint64_t slot = slots_[index];
    if (slot == 0) return nullptr;
    if ((slot >> 32) != (hash >> 32)) continue;
    // The low half is the entry's index plus 1, which keeps entry 0 distinct from an empty slot.
    const Entry &entry = entries_[uint32_t(slot) - 1];
    if (Matches(entry.key, units)) return ValueOf(entry);
  }
}

CFTypeRef StringPairs::ValueOf(const Entry &entry) const {
  // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
  // sees the finished string.
  CFTypeRef made = entry.made.load(std::memory_order_acquire);
  if (made != nullptr) return made;
  const size_t length = entry.value.length & ~Text::kWide;
  std::u16string units;
  if ((entry.value.length & Text::kWide) != 0) {
    units.assign(wide_.data() + entry.value.at, length);
  } else {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(narrow_.data()) + entry.value.at;
    units.assign(bytes, bytes + length);
  }
  CFTypeRef fresh = NewString(units);
  // Another thread may have made it first: then its object is the answer.
  if (entry.made.compare_exchange_strong(made, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    return fresh;
  // The failed exchange has put the winner's object in `made`; this thread's copy was never
  // published.
  ReleaseObject(fresh);
  return made;
}

StringPairs::Builder::~Builder() {
  // Covers a builder dropped before Finish or refused by it; a successful Finish leaves no pairs
  // here.
  for (const Pending &pair : pending_) ReleaseObject(pair.object);
}

StringPairs::Text StringPairs::Builder::Store(std::u16string_view units) {
  if (FitsEightBits(units)) {
    // Each store stays below 2^31 units, so a length never reaches the kWide bit. Once set,
    // overflowed_ stays set and Finish refuses the table, so the {0, 0} placeholders are never
    // read.
    if (narrow_.size() + units.size() >= Text::kWide) overflowed_ = true;
    if (overflowed_) return Text{0, 0};
    const Text text{uint32_t(narrow_.size()), uint32_t(units.size())};
    for (char16_t unit : units) narrow_.push_back(char(unit));
    return text;
  }
  if (wide_.size() + units.size() >= Text::kWide) overflowed_ = true;
  if (overflowed_) return Text{0, 0};
  const Text text{uint32_t(wide_.size()), uint32_t(units.size()) | Text::kWide};
  wide_.append(units);
  return text;
}

void StringPairs::Builder::Add(std::u16string_view key, Text value, CFTypeRef object) {
  pending_.push_back(Pending{Store(key), value, object, HashUnits(key.data(), key.size())});
}

void StringPairs::Builder::AddText(std::u16string_view key, std::u16string_view value) {
  // The value is stored before its key: in an empty builder, "ab" = "xyz" puts xyz at 0 and ab at
  // 3.
  Add(key, Store(value), nullptr);
}

void StringPairs::Builder::AddKeyAsValue(std::u16string_view key) {
  Add(key, Text{0, 0}, nullptr);
  // Key and value share one stored text.
  pending_.back().value = pending_.back().key;
}

void StringPairs::Builder::AddObject(std::u16string_view key, CFTypeRef value) {
  // The empty text is a filler: ValueOf returns the object before looking at it.
  Add(key, Text{0, 0}, RetainObject(value));
}

std::optional<StringPairs> StringPairs::Builder::Finish() {
  if (overflowed_ || pending_.size() >= UINT32_MAX) return std::nullopt;
  StringPairs table;
  // A power of two, so that size - 1 works as a mask, and at least twice the pairs: 5 pairs need
  // 10 and get 16 slots.
  uint64_t size = 8;
  while (size < 2 * uint64_t(pending_.size())) size *= 2;
  table.mask_ = size - 1;
  table.slots_.reset(new uint64_t[size]());
  // Two texts of one key are in the same store (the units decide which).
  auto sameText = [&](const Text &a, const Text &b) {
    // The lengths still carry kWide, so an 8-bit and a 16-bit text differ here already.
    if (a.length != b.length) return false;
    if ((a.length & Text::kWide) != 0)
      return std::memcmp(wide_.data() + a.at, wide_.data() + b.at,
                         (a.length & ~Text::kWide) * sizeof(char16_t)) == 0;
    return std::memcmp(narrow_.data() + a.at, narrow_.data() + b.at, a.length) == 0;
  };
  // Each key's first pair keeps its place; a later pair of it hands over its
  // value and leaves.
  std::vector<uint32_t> slotOf(pending_.size());
  std::vector<bool> replaced(pending_.size(), false);
  uint32_t kept = 0;
  // In this pass a slot's low half counts pending pairs, not entries.
  for (uint32_t i = 0; i < pending_.size(); ++i) {
    Pending &pair = pending_[i];
    uint64_t index = pair.hash & table.mask_;
    for (;; index = (index + 1) & table.mask_) {
      const uint64_t slot = table.slots_[index];
      if (slot == 0) break;
      Pending &earlier = pending_[uint32_t(slot) - 1];
      if ((slot >> 32) == (pair.hash >> 32) && sameText(earlier.key, pair.key)) break;
    }
    if (table.slots_[index] != 0) {
      Pending &earlier = pending_[uint32_t(table.slots_[index]) - 1];
      ReleaseObject(earlier.object);
      // Text and object move together, so a text can replace an object and the reverse. Nulling
      // the later pair's object leaves the reference one owner.
      earlier.value = pair.value;
      earlier.object = pair.object;
      pair.object = nullptr;
      replaced[i] = true;
      continue;
    }
    table.slots_[index] = (pair.hash >> 32 << 32) | (uint64_t(i) + 1);
    slotOf[i] = uint32_t(index);
    ++kept;
  }
  // The kept pairs, in order; their slots renumbered when some left.
  table.entries_.reset(new Entry[kept]);
  uint32_t next = 0;
  for (uint32_t i = 0; i < pending_.size(); ++i) {
    if (replaced[i]) continue;
    Pending &pair = pending_[i];
    Entry &entry = table.entries_[next];
    entry.key = pair.key;
    entry.value = pair.value;
    entry.made.store(pair.object, std::memory_order_relaxed);
    pair.object = nullptr;
    // For keys a, b, a, c the third pair is dropped, so c's slot goes from 4 to 3. The hash half
    // stays.
    uint64_t &slot = table.slots_[slotOf[i]];
    slot = (slot >> 32 << 32) | (uint64_t(next) + 1);
    ++next;
  }
  // Set only after every `made` is stored, since the destructor releases that many entries.
  table.count_ = kept;
  pending_.clear();
  narrow_.shrink_to_fit();
  wide_.shrink_to_fit();
  // Entries hold offsets, not pointers, so shrinking and moving the stores leaves them valid.
  table.narrow_ = std::move(narrow_);
  table.wide_ = std::move(wide_);
  return table;
}

}  // namespace cfstandin::plist
