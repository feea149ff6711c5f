// The binary reader. The trailer and offset table are checked as the framework
// checks them; the objects are then walked from the top one with an explicit
// stack (the input decides the depth, so nothing recurses), each container
// collecting its items until its last reference is read. Every object reached
// counts, shared ones each time, so a list that expands is refused before it
// costs more than its own size; scalars are decoded once and shared.
#include "plist/binary_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plist/held_refs.h"
#include "runtime/array_adopt.h"
#include "runtime/dictionary_adopt.h"
#include "runtime/runtime.h"
#include "runtime/string_object.h"

namespace cfstandin::plist {
namespace {

constexpr uint64_t kHeaderBytes = 8;
constexpr uint64_t kTrailerBytes = 32;

enum : unsigned {
  kConstant = 0x0,
  kInteger = 0x1,
  kReal = 0x2,
  kDate = 0x3,
  kData = 0x4,
  kAscii = 0x5,
  kUtf16 = 0x6,
  kUid = 0x8,
  kArray = 0xA,
  kSet = 0xC,
  kDictionary = 0xD
};

bool IsContainer(unsigned type) { return type == kArray || type == kSet || type == kDictionary; }
bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

class BinaryReader {
 public:
  BinaryReader(std::string_view bytes, ReadFailure *why)
      : bytes_(bytes), why_(why), most_(std::min<uint64_t>(kMaxPlistExpandedObjects, bytes.size())) {}

  CFTypeRef Read() {
    if (!ReadTrailer()) return nullptr;
    // Objects are told apart by where they lie, as the framework tells them:
    // two entries of the table naming one offset are one object, decoded once.
    // A table in rising order (what writers make) names each offset once.
    if (!rising_) FindFirstAtEachOffset();
    seen_.assign(size_t(objects_), kUnseen);
    scalars_.refs().assign(size_t(objects_), nullptr);
    const void *root = nullptr;
    if (!Walk(&root)) return nullptr;
    return root;
  }

 private:
  struct Frame {
    uint64_t object;
    unsigned type;
    uint64_t refs;   // where its references begin
    uint64_t count;  // how many (a dictionary: keys, then values)
    uint64_t next;
    size_t first;  // its first item in `items_`
  };
  // Per object: a scalar decoded (`scalars_` holds it; null for a UID), or a
  // container open on the path from the top.
  enum Seen : unsigned char { kUnseen, kDecoded, kOnPath };

  bool Fail(const char *reason) {
    if (why_ != nullptr && why_->empty()) *why_ = std::string("binary data is corrupt: ") + reason;
    return false;
  }

  unsigned Byte(uint64_t at) const { return static_cast<unsigned char>(bytes_[size_t(at)]); }

  // A big-endian number of `size` bytes at `at`; only the last 8 count.
  uint64_t Number(uint64_t at, uint64_t size) const {
    uint64_t value = 0;
    for (uint64_t i = size > 8 ? size - 8 : 0; i < size; ++i) value = value << 8 | Byte(at + i);
    return value;
  }

  // Whether `length` bytes from `at` lie among the objects (before the table).
  bool Fits(uint64_t at, uint64_t length) const { return at <= table_ && length <= table_ - at; }

  bool ReadTrailer() {
    const uint64_t size = bytes_.size();
    if (size < kHeaderBytes + kTrailerBytes + 1) return Fail("too short");
    const uint64_t trailer = size - kTrailerBytes;
    offsetSize_ = Byte(trailer + 6);
    refSize_ = Byte(trailer + 7);
    objects_ = Number(trailer + 8, 8);
    top_ = Number(trailer + 16, 8);
    table_ = Number(trailer + 24, 8);
    if (objects_ < 1 || top_ >= objects_ || table_ < kHeaderBytes + 1 || table_ >= trailer ||
        offsetSize_ < 1 || refSize_ < 1) {
      return Fail("bad trailer");
    }
    // The table fills the bytes between the objects and the trailer exactly.
    if (objects_ > (trailer - table_) / offsetSize_ || objects_ * offsetSize_ != trailer - table_)
      return Fail("bad offset table");
    if ((refSize_ < 8 && (uint64_t(1) << (8 * refSize_)) <= objects_) ||
        (offsetSize_ < 8 && (uint64_t(1) << (8 * offsetSize_)) <= table_)) {
      return Fail("references too narrow");
    }
    offsets_.resize(size_t(objects_));
    for (uint64_t i = 0; i < objects_; ++i) {
      const uint64_t offset = Number(table_ + i * offsetSize_, offsetSize_);
      if (offset >= table_) return Fail("offset past the objects");
      rising_ = rising_ && (i == 0 || offset > offsets_[size_t(i - 1)]);
      offsets_[size_t(i)] = offset;
    }
    return true;
  }

  // For a table not in rising order: the first object at each offset, found
  // through one table of open addressing (no allocation per object).
  void FindFirstAtEachOffset() {
    first_.resize(size_t(objects_));
    size_t size = 8;
    while (size < 2 * size_t(objects_)) size *= 2;
    std::vector<uint64_t> slots(size, UINT64_MAX);  // an object, or free
    const size_t mask = size - 1;
    for (uint64_t i = 0; i < objects_; ++i) {
      const uint64_t offset = offsets_[size_t(i)];
      size_t slot = size_t((offset * 0x9E3779B97F4A7C15ull) >> 32) & mask;
      while (slots[slot] != UINT64_MAX && offsets_[size_t(slots[slot])] != offset) slot = (slot + 1) & mask;
      if (slots[slot] == UINT64_MAX) slots[slot] = i;
      first_[size_t(i)] = slots[slot];
    }
  }

  uint64_t FirstAtOffsetOf(uint64_t object) const { return rising_ ? object : first_[size_t(object)]; }

  // The count after the marker at `at`: its low half, or an integer object
  // after it (of 2^n bytes, the last 8 significant). `start`: what follows.
  bool CountOf(uint64_t at, uint64_t *count, uint64_t *start) {
    *count = Byte(at) & 0xF;
    *start = at + 1;
    if (*count != 0xF) return true;
    if (!Fits(*start, 1) || Byte(*start) >> 4 != kInteger) return Fail("bad count");
    const uint64_t size = uint64_t(1) << (Byte(*start) & 0xF);
    if (!Fits(*start + 1, size)) return Fail("count past the objects");
    *count = Number(*start + 1, size);
    if (*count > uint64_t(INT64_MAX)) return Fail("count too large");
    *start += 1 + size;
    return true;
  }

  // Reaches `object` from its container (or as the top): a container opens a
  // frame; anything else is handed to `out` (+1; null for a UID).
  bool Reach(uint64_t object, std::vector<Frame> *stack, const void **out) {
    if (++reached_ > most_) return Fail("expands past its size");
    object = FirstAtOffsetOf(object);
    // An object below more containers than the bound is refused (an empty
    // container at the bound is not).
    if (stack->size() > kMaxPlistDepth) return Fail("nested too deep");
    const uint64_t at = offsets_[size_t(object)];
    if (at < kHeaderBytes) return Fail("offset inside the header");
    const unsigned type = Byte(at) >> 4;
    if (!IsContainer(type)) return MakeScalar(object, at, out);
    if (seen_[size_t(object)] == kOnPath) return Fail("a cycle");
    Frame frame{object, type, 0, 0, 0, items_.size()};
    if (!CountOf(at, &frame.count, &frame.refs)) return false;
    if (type == kDictionary) {
      if (frame.count > uint64_t(INT64_MAX) / 2) return Fail("count too large");
      frame.count *= 2;
    }
    if (frame.count > table_ / refSize_ || !Fits(frame.refs, frame.count * refSize_))
      return Fail("references past the objects");
    seen_[size_t(object)] = kOnPath;
    stack->push_back(frame);
    return true;
  }

  bool Walk(const void **root) {
    std::vector<Frame> stack;
    if (!Reach(top_, &stack, root)) return false;
    while (!stack.empty()) {
      Frame &current = stack.back();
      if (current.next == current.count) {
        const void *made = Build(current);
        seen_[size_t(current.object)] = kUnseen;
        stack.pop_back();
        if (stack.empty()) {
          *root = made;
        } else {
          items_.Push(made);
        }
        continue;
      }
      const uint64_t ref = Number(current.refs + current.next * refSize_, refSize_);
      const bool isKey = current.type == kDictionary && current.next < current.count / 2;
      ++current.next;
      if (ref >= objects_) return Fail("reference past the objects");
      // A key is never a container (the framework refuses one).
      if (isKey && IsContainer(Byte(offsets_[size_t(ref)]) >> 4)) return Fail("a container as a key");
      const void *item = nullptr;
      const size_t depth = stack.size();
      if (!Reach(ref, &stack, &item)) return false;
      if (stack.size() == depth) items_.Push(item);
    }
    return true;
  }

  // The container of `frame`'s items (+1), which it takes over. Once per
  // container, out of line: the walk's step per reference stays small.
  [[gnu::noinline]] const void *Build(const Frame &frame) {
    std::vector<const void *> &items = items_.refs();
    const size_t first = frame.first;
    if (frame.type == kDictionary) {
      // A key or value with no form leaves its pair out. The pairs kept close
      // up in place, keys before values.
      const size_t half = (items.size() - first) / 2;
      size_t kept = 0;
      for (size_t i = 0; i < half; ++i) {
        const void *key = items[first + i];
        const void *value = items[first + half + i];
        if (key == nullptr || value == nullptr) {
          ReleaseObject(key);
          ReleaseObject(value);
          continue;
        }
        items[first + kept] = key;
        items[first + half + kept] = value;
        ++kept;
      }
      // The first of two equal keys stays, as the framework adds them.
      CFMutableDictionaryRef dictionary = NewTypeDictionaryAdopting(
          items.data() + first, items.data() + first + half, kept, 1, EqualKeys::kFirstStays);
      items_.ForgetFrom(first);
      return dictionary;
    }
    if (frame.type != kSet) return NewTypeArrayAdopting(items_.TakeFrom(first));
    std::vector<const void *> values;
    for (size_t i = first; i < items.size(); ++i) {
      if (items[i] != nullptr) values.push_back(items[i]);
    }
    CFSetRef set = CFSetCreate(nullptr, values.data(), CFIndex(values.size()), &kCFTypeSetCallBacks);
    items_.ReleaseFrom(first);
    return set;
  }

  bool MakeScalar(uint64_t object, uint64_t at, const void **out) {
    const void *&scalar = scalars_.refs()[size_t(object)];
    if (seen_[size_t(object)] != kDecoded) {
      if (!Decode(at, &scalar)) return false;
      seen_[size_t(object)] = kDecoded;
    }
    *out = RetainObject(scalar);
    return true;
  }

  // One scalar object; `*value` stays null for a UID, which has no form here.
  bool Decode(uint64_t at, CFTypeRef *value) {
    const unsigned marker = Byte(at);
    const uint64_t body = at + 1;
    switch (marker >> 4) {
      case kConstant:
        if (marker == 0x00)
          *value = CFRetain(kCFNull);
        else if (marker == 0x08)
          *value = CFRetain(kCFBooleanFalse);
        else if (marker == 0x09)
          *value = CFRetain(kCFBooleanTrue);
        else
          return Fail("unknown marker");
        return true;
      case kInteger: {
        const uint64_t size = uint64_t(1) << (marker & 0xF);
        if (size > 16 || !Fits(body, size)) return Fail("bad integer");
        // 1, 2 and 4 bytes are unsigned; 8 and 16 keep their last 64 bits.
        const SInt64 number = SInt64(Number(body, size));
        *value = CFNumberCreate(nullptr, kCFNumberSInt64Type, &number);
        return true;
      }
      case kReal: {
        const unsigned size = (marker & 0xF) == 2 ? 4 : (marker & 0xF) == 3 ? 8 : 0;
        if (size == 0 || !Fits(body, size)) return Fail("bad real");
        const uint64_t bits = Number(body, size);
        if (size == 4) {
          const uint32_t narrow = uint32_t(bits);
          float number = 0;
          std::memcpy(&number, &narrow, sizeof number);
          *value = CFNumberCreate(nullptr, kCFNumberFloat32Type, &number);
        } else {
          double number = 0;
          std::memcpy(&number, &bits, sizeof number);
          *value = CFNumberCreate(nullptr, kCFNumberFloat64Type, &number);
        }
        return true;
      }
      case kDate: {
        if (marker != 0x33 || !Fits(body, 8)) return Fail("bad date");
        const uint64_t bits = Number(body, 8);
        double seconds = 0;
        std::memcpy(&seconds, &bits, sizeof seconds);
        *value = CFDateCreate(nullptr, seconds);
        return true;
      }
      case kData: {
        uint64_t count = 0, start = 0;
        if (!CountOf(at, &count, &start)) return false;
        if (!Fits(start, count)) return Fail("data past the objects");
        *value =
            CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(bytes_.data() + start), CFIndex(count));
        return true;
      }
      case kAscii:
        return DecodeAscii(at, value);
      case kUtf16:
        return DecodeUtf16(at, value);
      case kUid: {
        const uint64_t size = (marker & 0xF) + 1;
        if (!Fits(body, size) || Number(body, size) > UINT32_MAX) return Fail("bad UID");
        return true;
      }
      default:
        return Fail("unknown marker");
    }
  }

  // ASCII: a byte past 0x7F breaks it. Tested in one pass over the bytes,
  // then widened straight into the string's units.
  bool DecodeAscii(uint64_t at, CFTypeRef *value) {
    uint64_t count = 0, start = 0;
    if (!CountOf(at, &count, &start)) return false;
    if (count > table_ || !Fits(start, count)) return Fail("string past the objects");
    const auto *bytes = reinterpret_cast<const unsigned char *>(bytes_.data() + start);
    unsigned char any = 0;
    for (uint64_t i = 0; i < count; ++i) any |= bytes[i];
    if (any > 0x7F) return Fail("a string that is not ASCII");
    *value = NewString(std::u16string(bytes, bytes + count));
    return true;
  }

  // UTF-16 big-endian: an unpaired surrogate breaks it rather than being
  // dropped or changed.
  bool DecodeUtf16(uint64_t at, CFTypeRef *value) {
    uint64_t count = 0, start = 0;
    if (!CountOf(at, &count, &start)) return false;
    if (count > table_ || !Fits(start, count * 2)) return Fail("string past the objects");
    std::u16string units(size_t(count), u'\0');
    bool pending = false;  // the last unit was a high surrogate
    for (uint64_t i = 0; i < count; ++i) {
      const unsigned unit = Byte(start + 2 * i) << 8 | Byte(start + 2 * i + 1);
      if (pending != IsLowSurrogate(unit)) return Fail("an unpaired surrogate");
      pending = !pending && IsHighSurrogate(unit);
      units[size_t(i)] = char16_t(unit);
    }
    if (pending) return Fail("an unpaired surrogate");
    *value = NewString(units);
    return true;
  }

  std::string_view bytes_;
  ReadFailure *why_;
  uint64_t most_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  uint64_t objects_ = 0;
  uint64_t top_ = 0;
  uint64_t table_ = 0;
  uint64_t reached_ = 0;
  bool rising_ = true;
  std::vector<uint64_t> offsets_;
  std::vector<uint64_t> first_;  // when not rising: the first object at each offset
  std::vector<Seen> seen_;
  HeldRefs scalars_;
  HeldRefs items_;  // the open containers' items, innermost last
};

}  // namespace

bool HasBinaryListHeader(std::string_view bytes) {
  return bytes.substr(0, 7) == "bplist0" && bytes.size() >= 8;
}

CFTypeRef ReadBinaryList(std::string_view bytes, ReadFailure *why) {
  UncountedScope quiet;
  return BinaryReader(bytes, why).Read();
}

}  // namespace cfstandin::plist
