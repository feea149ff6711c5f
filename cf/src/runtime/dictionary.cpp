// CFDictionary: key-value pairs in the order keys were first set, found by the
// key callbacks' hash and equality (kCFType: CFHash and CFEqual).
#include <CoreFoundation/CFDictionary.h>

#include <cstdint>
#include <vector>

#include "runtime/dictionary_adopt.h"
#include "runtime/runtime.h"
#include "runtime/type_callbacks.h"

extern "C" {
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks =
    cfstandin::TypeCallBacks<CFDictionaryKeyCallBacks>();
// Strings are immutable here, so "copying" a string key is retaining it.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks =
    cfstandin::TypeCallBacks<CFDictionaryKeyCallBacks>();
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks =
    cfstandin::TypeCallBacks<CFDictionaryValueCallBacks>();
}

namespace cfstandin {
namespace {

CFTypeID DictionaryTypeID() {
  static const CFTypeID id = RegisterType("CFDictionary");
  return id;
}

// Plain pointers with no ownership of their own: Dictionary takes and drops the holds around them,
// so copying an Entry retains nothing. The key's hash is kept so that Reindex need not call the
// hash callback again.
struct Entry {
  const void *key;
  const void *value;
  CFHashCode hash;
};

class Dictionary final : public Object {
 public:
  // The callback structs are copied, so the caller's need not outlive the call. A null pointer
  // gives a struct of null callbacks, with which HashKey falls back to the pointer's own bits.
  Dictionary(const CFDictionaryKeyCallBacks *keyCallBacks, const CFDictionaryValueCallBacks *valueCallBacks,
             bool isMutable)
      : Object(DictionaryTypeID()),
        keyCallBacks_(keyCallBacks != nullptr ? *keyCallBacks : CFDictionaryKeyCallBacks{}),
        valueCallBacks_(valueCallBacks != nullptr ? *valueCallBacks : CFDictionaryValueCallBacks{}),
        mutable_(isMutable) {}
  ~Dictionary() override { RemoveAll(); }

  bool isMutable() const { return mutable_; }
  const CFDictionaryKeyCallBacks &keyCallBacks() const { return keyCallBacks_; }
  const CFDictionaryValueCallBacks &valueCallBacks() const { return valueCallBacks_; }
  const std::vector<Entry> &entries() const { return entries_; }

  // The index of `key`'s entry, or -1.
  long Find(const void *key) const { return Find(key, HashKey(key)); }
  // The same with the key's hash already at hand.
  long Find(const void *key, CFHashCode hash) const {
    // Before the first pair is added, and after RemoveAll, there are no slots: the mask would wrap
    // round and there would be nothing to probe.
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    // The size is a power of two, so the mask does the work of a modulo and wraps the probe: with
    // 8 slots, 7 is followed by 0. The loop needs no bound because at least half of the slots are
    // free, and a free one ends it.
    for (size_t i = Spread(hash) & mask;; i = (i + 1) & mask) {
      const size_t slot = slots_[i];
      if (slot == 0) return -1;
      const Entry &entry = entries_[slot - 1];
      // The full hashes are compared first, so the equality callback runs only on keys whose
      // hashes agree. Slot 3 stands for entries_[2].
      if (entry.hash == hash && SameKey(entry.key, key)) return long(slot - 1);
    }
  }

  // For a key already present kSet and kReplace change the value and kAdd does nothing; for a new
  // key kSet and kAdd append a pair and kReplace does nothing.
  enum class Mode { kSet, kAdd, kReplace };
  void Put(const void *key, const void *value, Mode mode) {
    if (!AcceptsKey(key)) return;
    // Hashed once: a string key's hash reads every unit.
    const CFHashCode hash = HashKey(key);
    const long found = Find(key, hash);
    if (found >= 0) {
      if (mode == Mode::kAdd) return;
      Entry &entry = entries_[size_t(found)];
      const void *old = entry.value;
      // The new value is held before the old one is dropped: if both are the same object and this
      // is its last hold, dropping first would free it.
      entry.value = HoldValue(value);
      DropValue(old);
      return;
    }
    if (mode == Mode::kReplace) return;
    entries_.push_back(Entry{HoldKey(key), HoldValue(value), hash});
    // The table grows once more than half full: the first entry makes 8 slots (2 > 0), the fourth
    // still fits (8 > 8 is false), the fifth moves to 16 (10 > 8). Reindex places the new entry as
    // well, hence Place only in the other branch.
    if (2 * entries_.size() > slots_.size()) {
      Reindex();
    } else {
      Place(entries_.size() - 1);
    }
  }

  // Takes keys and values already held as the callbacks hold them, into an
  // empty dictionary whose tables are sized once for all of them.
  void Adopt(const void *const *keys, const void *const *values, size_t count, size_t stride,
             EqualKeys rule) {
    entries_.reserve(count);
    // Room for all pairs, even if no key repeats: 5 pairs ask for 10 slots and get 16. That is why
    // Place below needs no growth check.
    size_t size = 8;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, 0);
    for (size_t i = 0; i < count; ++i) {
      const void *key = keys[i * stride];
      const void *value = values[i * stride];
      const CFHashCode hash = HashKey(key);
      const long found = Find(key, hash);
      if (found < 0) {
        // No HoldKey or HoldValue here: the retain the caller gives up becomes the entry's.
        entries_.push_back(Entry{key, value, hash});
        Place(entries_.size() - 1);
        continue;
      }
      // For a repeat the first key stays under either rule, so this one's retain is given back.
      // From a=1, b=2, a=3 the result is a=1, b=2 under kFirstStays and a=3, b=2 under
      // kLastValueWins.
      DropKey(key);
      if (rule == EqualKeys::kFirstStays) {
        DropValue(value);
      } else {
        Entry &entry = entries_[size_t(found)];
        const void *old = entry.value;
        entry.value = value;
        DropValue(old);
      }
    }
  }

  void Remove(const void *key) {
    const long found = Find(key);
    if (found < 0) return;
    const Entry entry = entries_[size_t(found)];
    entries_.erase(entries_.begin() + found);
    // Erasing shifts the later entries down by one, so their slots are out of date; emptying a
    // single slot could also cut a probe run short. A removal thus costs time in proportion to the
    // number of entries.
    Reindex();
    // Dropped once the tables agree again, as a release callback may come back into this
    // dictionary.
    DropKey(entry.key);
    DropValue(entry.value);
  }

  void RemoveAll() {
    std::vector<Entry> entries;
    // Swapped out before anything is released: a callback that looks in here meets an empty
    // dictionary, and one that adds a pair does not disturb the loop.
    entries.swap(entries_);
    slots_.clear();
    for (const Entry &entry : entries) {
      DropKey(entry.key);
      DropValue(entry.value);
    }
  }

  bool SameValue(const void *a, const void *b) const { return cfstandin::SameValue(valueCallBacks_, a, b); }

  bool Equals(const Object &other) const override {
    const Dictionary &that = static_cast<const Dictionary &>(other);
    if (entries_.size() != that.entries_.size()) return false;
    // With equal counts it is enough that each key here is found there with an equal value; order
    // does not matter. Keys are looked up by the other dictionary's callbacks, values compared by
    // this one's.
    for (const Entry &entry : entries_) {
      const long found = that.Find(entry.key);
      if (found < 0 || !SameValue(entry.value, that.entries_[size_t(found)].value)) return false;
    }
    return true;
  }
  // Equal dictionaries have equal counts, whatever their order, so this agrees with Equals;
  // dictionaries of one size all share a hash.
  CFHashCode Hash() const override { return entries_.size(); }
  std::string Describe() const override {
    return "<CFDictionary " + std::to_string(entries_.size()) + " pairs>";
  }

 private:
  // With retaining callbacks the keys are objects: a null key can never be found.
  bool AcceptsKey(const void *key) const { return key != nullptr || keyCallBacks_.retain == nullptr; }
  CFHashCode HashKey(const void *key) const {
    return keyCallBacks_.hash != nullptr ? keyCallBacks_.hash(key) : CFHashCode(key);
  }
  bool SameKey(const void *a, const void *b) const { return cfstandin::SameValue(keyCallBacks_, a, b); }
  const void *HoldKey(const void *key) const { return cfstandin::HoldValue(keyCallBacks_, key); }
  const void *HoldValue(const void *value) const { return cfstandin::HoldValue(valueCallBacks_, value); }
  void DropKey(const void *key) const { cfstandin::DropValue(keyCallBacks_, key); }
  void DropValue(const void *value) const { cfstandin::DropValue(valueCallBacks_, value); }
  // Hashes of pointers and small numbers differ in their high or low bits
  // only: mixed, so that the low bits that pick a slot differ too.
  static size_t Spread(CFHashCode hash) {
    uint64_t h = hash;
    // The shift brings high bits down, the multiplication carries low bits up, and the second
    // shift brings those down again. Pointers that are multiples of 16 would otherwise all start
    // at slot 0 of 8.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return size_t(h);
  }
  // Puts entry `position` in the first free slot from its hash's.
  void Place(size_t position) {
    // Expects a free slot and an entry not yet indexed; it looks for neither duplicates nor a full
    // table, which would keep the loop below running for ever. Callers see to the size first.
    const size_t mask = slots_.size() - 1;
    size_t i = Spread(entries_[position].hash) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = position + 1;
  }
  // Slots for every entry again, at least twice as many as entries.
  void Reindex() {
    size_t size = 8;
    while (size < 2 * entries_.size()) size *= 2;
    slots_.assign(size, 0);
    for (size_t i = 0; i < entries_.size(); ++i) Place(i);
  }

  const CFDictionaryKeyCallBacks keyCallBacks_;
  const CFDictionaryValueCallBacks valueCallBacks_;
  // Put and Remove do not look at this; AsMutableDictionary does, which lets CFDictionaryCreate
  // and CopyOf fill an immutable dictionary through Put.
  const bool mutable_;
  std::vector<Entry> entries_;
  // The entries by hash: open addressing with linear probing, each slot an
  // entry's position + 1 (0 is free), a power of two in size and never more
  // than half full. One array, where a hash map allocated a node per key.
  std::vector<size_t> slots_;
};

Dictionary *AsDictionary(CFTypeRef ref) { return AsKind<Dictionary>(ref, DictionaryTypeID()); }

Dictionary *AsMutableDictionary(CFTypeRef ref) {
  Dictionary *dictionary = AsDictionary(ref);
  return dictionary != nullptr && dictionary->isMutable() ? dictionary : nullptr;
}

Dictionary *CopyOf(const Dictionary &source, bool isMutable) {
  Dictionary *copy = new Dictionary(&source.keyCallBacks(), &source.valueCallBacks(), isMutable);
  for (const Entry &entry : source.entries()) copy->Put(entry.key, entry.value, Dictionary::Mode::kSet);
  return copy;
}

CFMutableDictionaryRef ToMutableRef(Dictionary *dictionary) {
  return static_cast<CFMutableDictionaryRef>(const_cast<void *>(ToRef(dictionary)));
}

}  // namespace

CFMutableDictionaryRef NewTypeDictionaryAdopting(const void *const *keys, const void *const *values,
                                                 size_t count, size_t stride, EqualKeys rule) {
  Dictionary *dictionary =
      new Dictionary(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, true);
  dictionary->Adopt(keys, values, count, stride, rule);
  return ToMutableRef(dictionary);
}

}  // namespace cfstandin

using cfstandin::AsDictionary;
using cfstandin::AsMutableDictionary;
using Mode = cfstandin::Dictionary::Mode;

extern "C" {

CFTypeID CFDictionaryGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::DictionaryTypeID();
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void **keys, const void **values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks *keyCallBacks,
                                   const CFDictionaryValueCallBacks *valueCallBacks) {
  CFSTANDIN_COUNT_CALL();
  // Null arrays are accepted only for zero pairs.
  if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr))) return nullptr;
  auto *dictionary = new cfstandin::Dictionary(keyCallBacks, valueCallBacks, false);
  // A repeated key keeps its first position and takes the last value.
  for (CFIndex i = 0; i < numValues; ++i) dictionary->Put(keys[i], values[i], Mode::kSet);
  return static_cast<CFDictionaryRef>(cfstandin::ToRef(dictionary));
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks *keyCallBacks,
                                                 const CFDictionaryValueCallBacks *valueCallBacks) {
  CFSTANDIN_COUNT_CALL();
  // The capacity is only checked for its sign: nothing is reserved, and it sets no limit.
  if (capacity < 0) return nullptr;
  return cfstandin::ToMutableRef(new cfstandin::Dictionary(keyCallBacks, valueCallBacks, true));
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  if (dictionary == nullptr) return nullptr;
  return static_cast<CFDictionaryRef>(cfstandin::ToRef(cfstandin::CopyOf(*dictionary, false)));
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity,
                                                     CFDictionaryRef theDict) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  if (dictionary == nullptr || capacity < 0) return nullptr;
  return cfstandin::ToMutableRef(cfstandin::CopyOf(*dictionary, true));
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key, const void *value) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Dictionary *dictionary = AsMutableDictionary(theDict);
  if (dictionary != nullptr) dictionary->Put(key, value, Mode::kSet);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void *key, const void *value) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Dictionary *dictionary = AsMutableDictionary(theDict);
  if (dictionary != nullptr) dictionary->Put(key, value, Mode::kAdd);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void *key, const void *value) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Dictionary *dictionary = AsMutableDictionary(theDict);
  if (dictionary != nullptr) dictionary->Put(key, value, Mode::kReplace);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void *key) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Dictionary *dictionary = AsMutableDictionary(theDict);
  if (dictionary != nullptr) dictionary->Remove(key);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::Dictionary *dictionary = AsMutableDictionary(theDict);
  if (dictionary != nullptr) dictionary->RemoveAll();
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  return dictionary != nullptr ? CFIndex(dictionary->entries().size()) : 0;
}

const void *CFDictionaryGetValue(CFDictionaryRef theDict, const void *key) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  if (dictionary == nullptr) return nullptr;
  const long found = dictionary->Find(key);
  // Null means a missing key or a stored null; CFDictionaryGetValueIfPresent tells them apart. The
  // value is not retained for the caller.
  return found >= 0 ? dictionary->entries()[size_t(found)].value : nullptr;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void *key, const void **value) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  if (dictionary == nullptr) return false;
  const long found = dictionary->Find(key);
  // The caller's variable is left as it was when the key is missing.
  if (found < 0) return false;
  if (value != nullptr) *value = dictionary->entries()[size_t(found)].value;
  return true;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void *key) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  return dictionary != nullptr && dictionary->Find(key) >= 0;
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void *value) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  if (dictionary == nullptr) return false;
  // Only keys are indexed, so this walks the entries and asks the value callbacks about each until
  // one matches.
  for (const cfstandin::Entry &entry : dictionary->entries()) {
    if (dictionary->SameValue(entry.value, value)) return true;
  }
  return false;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void **keys, const void **values) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  if (dictionary == nullptr) return;
  size_t i = 0;
  // Each array, unless null, needs room for CFDictionaryGetCount pointers. Index i is the same
  // pair in both, in entry order, with no retain added.
  for (const cfstandin::Entry &entry : dictionary->entries()) {
    if (keys != nullptr) keys[i] = entry.key;
    if (values != nullptr) values[i] = entry.value;
    ++i;
  }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void *context) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Dictionary *dictionary = AsDictionary(theDict);
  if (dictionary == nullptr || applier == nullptr) return;
  // A snapshot: the applier must not see the dictionary change under it.
  const std::vector<cfstandin::Entry> entries = dictionary->entries();
  // The loop runs over the copy, so pairs the applier adds are not visited.
  for (const cfstandin::Entry &entry : entries) applier(entry.key, entry.value, context);
}

}  // extern "C"
