// Property lists for tests: made with libplist and written out as the bytes
// of a file, or built object by object in binary form (for the lists libplist
// cannot make: shared references, cycles, any date, deep nesting), and a way
// to run a check on a thread with a small stack.
#ifndef KQZ_TESTS_CF_PLIST_TEST_SUPPORT_H
#define KQZ_TESTS_CF_PLIST_TEST_SUPPORT_H

#include <plist/plist.h>
#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace plist_test {

// The list `root` in binary or XML form; frees `root`.
inline std::string ListBytes(plist_t root, bool binary) {
  char *bytes = nullptr;
  uint32_t length = 0;
  if (binary) {
    plist_to_bin(root, &bytes, &length);
  } else {
    plist_to_xml(root, &bytes, &length);
  }
  std::string result(bytes != nullptr ? std::string(bytes, length) : std::string());
  std::free(bytes);
  plist_free(root);
  return result;
}

// A binary list written object by object; object 0 is the top. References
// are as wide as the number of objects (given up front) needs.
class BinaryListBuilder {
 public:
  explicit BinaryListBuilder(uint64_t objectCount)
      : refSize_(objectCount < 0x100     ? 1
                 : objectCount < 0x10000 ? 2
                                         : 4) {}

  // From now on every count is written after the marker as an integer of
  // `bytes` (1, 2, 4, 8 or 16; of 16 the last 8 hold it), as a writer may.
  void LongCounts(unsigned bytes) { countBytes_ = bytes; }
  void Header(const std::string &header) { header_ = header; }

  void Array(const std::vector<uint64_t> &refs) { Container(0xA0, refs); }
  // Keys then values, as the format lists them.
  void Dictionary(const std::vector<uint64_t> &keys, const std::vector<uint64_t> &values) {
    std::vector<uint64_t> refs = keys;
    refs.insert(refs.end(), values.begin(), values.end());
    std::string object = Marker(0xD0, keys.size(), countBytes_);
    for (uint64_t ref : refs) object += BigEndian(ref, refSize_);
    objects_.push_back(object);
  }
  void Ascii(const std::string &text) { objects_.push_back(Marker(0x50, text.size(), countBytes_) + text); }
  void Utf16(const std::u16string &text) {
    std::string object = Marker(0x60, text.size(), countBytes_);
    for (char16_t unit : text) object += BigEndian(unit, 2);
    objects_.push_back(object);
  }
  void Date(double seconds) {
    uint64_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    objects_.push_back("\x33" + BigEndian(bits, 8));
  }
  void Uid(uint8_t value) { objects_.push_back(std::string("\x80", 1) + char(value)); }
  // An entry of the offset table that names where `object` (another entry,
  // not an alias itself) lies: no bytes of its own.
  void Alias(uint64_t object) {
    aliases_.resize(objects_.size() + 1, kNoAlias);
    aliases_.back() = object;
    objects_.emplace_back();
  }

  std::string Bytes() const {
    std::string out = header_;
    std::vector<uint64_t> offsets;
    for (const std::string &object : objects_) {
      offsets.push_back(out.size());
      out += object;
    }
    for (size_t i = 0; i < aliases_.size(); ++i) {
      if (aliases_[i] != kNoAlias) offsets[i] = offsets[size_t(aliases_[i])];
    }
    const uint64_t table = out.size();
    for (uint64_t offset : offsets) out += BigEndian(offset, 4);
    out += std::string(6, '\0');
    out += char(4);
    out += char(refSize_);
    out += BigEndian(objects_.size(), 8) + BigEndian(0, 8) + BigEndian(table, 8);
    return out;
  }

 private:
  static std::string BigEndian(uint64_t value, unsigned size) {
    std::string bytes(size, '\0');
    for (unsigned i = 0; i < size; ++i) bytes[size - 1 - i] = char(value >> (8 * i));
    return bytes;
  }
  // A type marker with its count: in the low half, or as an integer after it
  // (of 8 bytes, or of `countBytes` when set).
  static std::string Marker(unsigned type, uint64_t count, unsigned countBytes) {
    if (count < 15 && countBytes == 0) return std::string(1, char(type | count));
    const unsigned bytes = countBytes == 0 ? 8 : countBytes;
    unsigned width = 0;
    while ((1u << width) < bytes) ++width;
    const std::string number =
        bytes > 8 ? std::string(bytes - 8, '\0') + BigEndian(count, 8) : BigEndian(count, bytes);
    return std::string(1, char(type | 0xF)) + char(0x10 | width) + number;
  }
  void Container(unsigned type, const std::vector<uint64_t> &refs) {
    std::string object = Marker(type, refs.size(), countBytes_);
    for (uint64_t ref : refs) object += BigEndian(ref, refSize_);
    objects_.push_back(object);
  }

  static constexpr uint64_t kNoAlias = UINT64_MAX;

  unsigned refSize_;
  unsigned countBytes_ = 0;
  std::vector<uint64_t> aliases_;  // per entry: the object it names, or kNoAlias
  std::string header_ = "bplist00";
  std::vector<std::string> objects_;
};

// Runs `body` on a new thread with a stack of `bytes` (the default of a
// secondary thread on macOS is 512 KiB) and waits for it; false when no such
// thread could be made.
inline bool RunOnStackOf(size_t bytes, const std::function<void()> &body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  auto trampoline = [](void *argument) -> void * {
    (*static_cast<const std::function<void()> *>(argument))();
    return nullptr;
  };
  const bool made =
      pthread_create(&thread, &attributes, trampoline, const_cast<std::function<void()> *>(&body)) == 0;
  if (made) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return made;
}

}  // namespace plist_test

#endif
