// The check of binary property lists. It walks the offset table and looks into
// every string object, then walks the object graph from the top object with an
// explicit stack (never recursion: the input decides the depth), measuring
// each object's nesting and expanded size once. Anything out of bounds is
// refused.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "plist_check.h"

namespace cfstandin::bundle {
namespace {

constexpr size_t kHeaderBytes = 8;
constexpr size_t kTrailerBytes = 32;

enum : unsigned {
  kInteger = 0x1,
  kAsciiString = 0x5,
  kUtf16String = 0x6,
  kUtf8String = 0x7,
  kArray = 0xA,
  kSet = 0xC,
  kDictionary = 0xD
};

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

class BinaryList {
 public:
  explicit BinaryList(std::string_view bytes)
      : bytes_(bytes), maxExpanded_(std::min<uint64_t>(kMaxPlistExpandedObjects, bytes.size())) {}

  bool IsSound() { return ReadTrailer() && StringsAreClean() && GraphIsBounded(); }

 private:
  // The per-object results of the graph walk.
  struct Measure {
    uint32_t expanded = 0;  // objects below and including this one, saturated
    uint16_t depth = 0;     // containers on the deepest path from here
    uint8_t state = 0;      // 0 not seen, 1 on the walk's stack, 2 measured
  };
  struct Frame {
    uint64_t object;
    size_t refs;     // where its references begin
    uint64_t count;  // how many it has
    uint64_t next;   // the next one to visit
    uint64_t expanded;
    unsigned depth;
  };

  unsigned Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

  // A big-endian unsigned number of `size` bytes (at most 8) at `at`.
  bool Read(size_t at, size_t size, uint64_t *out) const {
    if (size > 8 || at > bytes_.size() || size > bytes_.size() - at) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | Byte(at + i);
    *out = value;
    return true;
  }

  bool ReadTrailer() {
    if (bytes_.size() < kHeaderBytes + kTrailerBytes) return false;
    end_ = bytes_.size() - kTrailerBytes;
    offsetSize_ = Byte(end_ + 6);
    refSize_ = Byte(end_ + 7);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || !Read(end_ + 8, 8, &objects_) ||
        !Read(end_ + 16, 8, &top_) || !Read(end_ + 24, 8, &tableOffset_)) {
      return false;
    }
    return tableOffset_ <= end_ && objects_ <= (end_ - tableOffset_) / offsetSize_ && top_ < objects_;
  }

  bool OffsetOf(uint64_t object, size_t *at) const {
    uint64_t offset = 0;
    if (object >= objects_ || !Read(size_t(tableOffset_ + object * offsetSize_), offsetSize_, &offset) ||
        offset >= end_) {
      return false;
    }
    *at = size_t(offset);
    return true;
  }

  // The count of the object at `at` (its marker's low half, or an integer
  // object after it) and where its contents begin.
  bool CountOf(size_t at, uint64_t *count, size_t *start) const {
    *count = Byte(at) & 0xF;
    *start = at + 1;
    if (*count != 0xF) return true;
    if (*start >= end_ || Byte(*start) >> 4 != kInteger) return false;
    const size_t size = size_t(1) << (Byte(*start) & 0x3);
    if (!Read(*start + 1, size, count)) return false;
    *start += 1 + size;
    return *start <= end_;
  }

  bool StringsAreClean() const {
    for (uint64_t i = 0; i < objects_; ++i) {
      size_t at = 0;
      if (!OffsetOf(i, &at) || !StringIsClean(at)) return false;
    }
    return true;
  }

  // A string object holds no NUL unit (libplist aborts on one) and, in
  // UTF-16, no unpaired surrogate (libplist would drop it); others pass.
  bool StringIsClean(size_t at) const {
    const unsigned type = Byte(at) >> 4;
    if (type != kAsciiString && type != kUtf16String && type != kUtf8String) return true;
    uint64_t count = 0;
    size_t start = 0;
    if (!CountOf(at, &count, &start)) return false;
    const uint64_t unitBytes = type == kUtf16String ? 2 : 1;
    if (count > (end_ - start) / unitBytes) return false;
    for (uint64_t i = 0; i < count; ++i) {
      const size_t p = size_t(start + i * unitBytes);
      const unsigned unit = unitBytes == 1 ? Byte(p) : Byte(p) << 8 | Byte(p + 1);
      if (unit == 0) return false;
      if (unitBytes == 1) continue;
      if (IsHighSurrogate(unit)) {
        const size_t q = p + 2;
        if (i + 1 >= count || !IsLowSurrogate(Byte(q) << 8 | Byte(q + 1))) return false;
        ++i;
      } else if (IsLowSurrogate(unit)) {
        return false;
      }
    }
    return true;
  }

  // A frame for `object`: its references when it is a container.
  bool Open(uint64_t object, Frame *frame) const {
    size_t at = 0;
    if (!OffsetOf(object, &at)) return false;
    *frame = Frame{object, 0, 0, 0, 1, 0};
    const unsigned type = Byte(at) >> 4;
    if (type != kArray && type != kSet && type != kDictionary) return true;
    if (!CountOf(at, &frame->count, &frame->refs)) return false;
    // A dictionary lists its keys, then its values.
    if (type == kDictionary) {
      if (frame->count > (end_ - frame->refs) / 2) return false;
      frame->count *= 2;
    }
    frame->depth = 1;
    return frame->count <= (end_ - frame->refs) / refSize_;
  }

  bool GraphIsBounded() {
    std::vector<Measure> measures(static_cast<size_t>(objects_));
    std::vector<Frame> stack;
    Frame frame;
    if (!Open(top_, &frame)) return false;
    measures[size_t(top_)].state = 1;
    stack.push_back(frame);
    while (!stack.empty()) {
      Frame &current = stack.back();
      if (current.next == current.count) {
        // Measured: hand the result to the container that reached it.
        Measure &done = measures[size_t(current.object)];
        done.state = 2;
        done.expanded = uint32_t(current.expanded);
        done.depth = uint16_t(current.depth);
        stack.pop_back();
        if (!stack.empty() && !Add(&stack.back(), done)) return false;
        continue;
      }
      uint64_t child = 0;
      if (!Read(size_t(current.refs + current.next * refSize_), refSize_, &child) || child >= objects_)
        return false;
      ++current.next;
      Measure &seen = measures[size_t(child)];
      if (seen.state == 1) return false;  // a cycle
      if (seen.state == 2) {
        if (!Add(&current, seen)) return false;
        continue;
      }
      if (!Open(child, &frame)) return false;
      if (stack.size() + frame.depth > kMaxPlistDepth) return false;
      seen.state = 1;
      stack.push_back(frame);
    }
    return measures[size_t(top_)].expanded <= maxExpanded_;
  }

  // Counts a measured child into its container; false past the bounds.
  bool Add(Frame *container, const Measure &child) const {
    container->expanded += child.expanded;
    if (child.depth + 1u > container->depth) container->depth = child.depth + 1u;
    return container->expanded <= maxExpanded_ && container->depth <= kMaxPlistDepth;
  }

  std::string_view bytes_;
  uint64_t maxExpanded_;
  size_t end_ = 0;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  uint64_t objects_ = 0;
  uint64_t top_ = 0;
  uint64_t tableOffset_ = 0;
};

}  // namespace

bool IsSoundBinaryList(std::string_view bytes) { return BinaryList(bytes).IsSound(); }

}  // namespace cfstandin::bundle
