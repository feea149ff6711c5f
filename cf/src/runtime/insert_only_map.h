// A map from text to values that readers use without a lock: entries are only
// ever added, never changed or removed, and a reader sees an entry whole once
// its writer has published it. Writers take one mutex. Readers on many threads
// therefore share no written cache line, which a mutex or a reader count would
// make them do.
#ifndef CFSTANDIN_INSERT_ONLY_MAP_H
#define CFSTANDIN_INSERT_ONLY_MAP_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cfstandin {

template <typename Value>
class InsertOnlyMap {
 public:
  InsertOnlyMap() = default;
  InsertOnlyMap(const InsertOnlyMap &) = delete;
  InsertOnlyMap &operator=(const InsertOnlyMap &) = delete;

  // The value of `key`, or null when none has been added.
  const Value *Find(std::string_view key) const {
    const size_t hash = std::hash<std::string_view>{}(key);
    const Table *table = table_.load(std::memory_order_acquire);
    if (table == nullptr) return nullptr;
    for (size_t index = hash & table->mask;; index = (index + 1) & table->mask) {
      const Entry *entry = table->slots[index].load(std::memory_order_acquire);
      if (entry == nullptr) return nullptr;
      if (entry->hash == hash && entry->key == key) return &entry->value;
    }
  }

  // The value of `key`; when there is none, `make()` makes it, under the
  // writers' lock, so it is made once.
  template <typename Make>
  const Value &FindOrAdd(std::string_view key, Make make) {
    if (const Value *found = Find(key)) return *found;
    std::lock_guard<std::mutex> guard(writers_);
    if (const Value *found = Find(key)) return *found;
    entries_.push_back(
        std::make_unique<Entry>(Entry{std::string(key), std::hash<std::string_view>{}(key), make()}));
    const Entry *entry = entries_.back().get();
    // At most half full, so a probe always ends at an empty slot.
    if (tables_.empty() || entries_.size() * 2 > tables_.back()->mask + 1) {
      Grow();  // the new table holds every entry, this one included
    } else {
      Place(*tables_.back(), entry);
    }
    return entry->value;
  }

 private:
  struct Entry {
    std::string key;
    size_t hash;
    Value value;
  };
  struct Table {
    explicit Table(size_t size) : mask(size - 1), slots(new std::atomic<const Entry *>[size]) {
      for (size_t i = 0; i < size; ++i) slots[i].store(nullptr, std::memory_order_relaxed);
    }
    size_t mask;
    std::unique_ptr<std::atomic<const Entry *>[]> slots;
  };

  static void Place(Table &table, const Entry *entry) {
    size_t index = entry->hash & table.mask;
    while (table.slots[index].load(std::memory_order_relaxed) != nullptr) index = (index + 1) & table.mask;
    table.slots[index].store(entry, std::memory_order_release);
  }

  // A table twice the size (8 at first), published whole. The old ones stay
  // until the map goes, for readers still probing them: their sizes add up
  // to less than the newest one's.
  void Grow() {
    const size_t size = tables_.empty() ? 8 : (tables_.back()->mask + 1) * 2;
    auto table = std::make_unique<Table>(size);
    for (const auto &entry : entries_) Place(*table, entry.get());
    table_.store(table.get(), std::memory_order_release);
    tables_.push_back(std::move(table));
  }

  std::atomic<const Table *> table_{nullptr};
  std::mutex writers_;
  std::vector<std::unique_ptr<Table>> tables_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace cfstandin

#endif
