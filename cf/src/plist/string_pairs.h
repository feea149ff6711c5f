// The pairs of a text strings table kept as text: keys and values in one
// store (8-bit where every unit allows it), an open-addressing index over the
// keys, and each value made a string object the first time it is asked for,
// then kept, so every lookup of a key answers the same object. A table of
// a million pairs takes a few times its file's size, not a string object and
// a dictionary slot per key and per value.
//
// Built once by one thread (the Builder), then read by any number of threads
// without a lock: a value's object is published with one compare-and-swap.
#ifndef CFSTANDIN_STRING_PAIRS_H
#define CFSTANDIN_STRING_PAIRS_H

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plist/openstep_parser.h"

namespace cfstandin {
class String;
}

namespace cfstandin::plist {

class StringPairs {
 public:
  class Builder;

  ~StringPairs();
  StringPairs(StringPairs &&other) noexcept;
  StringPairs &operator=(StringPairs &&) = delete;
  StringPairs(const StringPairs &) = delete;
  StringPairs &operator=(const StringPairs &) = delete;

  // The value of `key` (+0, kept while the table lives), or null.
  CFTypeRef Find(const String &key) const;
  size_t size() const { return count_; }

 private:
  StringPairs() = default;

  // Where a text lies: in the 8-bit store, or (kWide) in the 16-bit one.
  struct Text {
    static constexpr uint32_t kWide = uint32_t(1) << 31;
    uint32_t at;
    uint32_t length;  // units, kWide or-ed in
  };
  struct Entry {
    Text key;
    Text value;
    // The value's object once made (+1), or a value of another type from
    // the start.
    mutable std::atomic<CFTypeRef> made;
  };

  bool Matches(const Text &text, std::u16string_view units) const;
  CFTypeRef ValueOf(const Entry &entry) const;

  std::string narrow_;
  std::u16string wide_;
  std::unique_ptr<Entry[]> entries_;
  uint32_t count_ = 0;
  // Per slot: the key's hash in the high half, its entry's index + 1 in the
  // low half; 0 is empty. At most half full.
  std::unique_ptr<uint64_t[]> slots_;
  uint64_t mask_ = 0;
};

// Takes a table's pairs as the reader hands them over; a later pair of a
// key replaces the earlier one's value.
class StringPairs::Builder final : public PairSink {
 public:
  Builder() = default;
  ~Builder() override;
  Builder(const Builder &) = delete;
  Builder &operator=(const Builder &) = delete;

  void AddText(std::u16string_view key, std::u16string_view value) override;
  void AddKeyAsValue(std::u16string_view key) override;
  void AddObject(std::u16string_view key, CFTypeRef value) override;

  // The table, or nullopt when its text outgrew the store's offsets (more
  // than 2^31 units).
  std::optional<StringPairs> Finish();

 private:
  struct Pending {
    Text key;
    Text value;
    CFTypeRef object;  // +1, or null for a text value
    uint64_t hash;
  };

  Text Store(std::u16string_view units);
  void Add(std::u16string_view key, Text value, CFTypeRef object);

  std::string narrow_;
  std::u16string wide_;
  std::vector<Pending> pending_;
  bool overflowed_ = false;
};

}  // namespace cfstandin::plist

#endif
