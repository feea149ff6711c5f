// Structure-aware fuzzing of the property-list readers: the input is a
// program that builds a well-formed binary or XML list (counts and references
// of every width, 16-byte counts included; shared containers; long chains of
// nesting, each level listing the next once or twice; comments and CDATA
// inside values, quotes and brackets in tags and declarations). Random bytes
// almost never form such a list; these lists reach the readers' deep paths.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/cf_walk.h"

namespace {

// What the program made, before it is written in either form.
struct Object {
  // The binary form gives every kind its own marker. The XML form writes a set as an array and a
  // UID as a small dictionary.
  enum Kind : uint8_t {
    kInteger,
    kReal,
    kDate,
    kData,
    kAscii,
    kUtf16,
    kConstant,
    kUid,
    kArray,
    kDictionary,
    kSet
  };
  explicit Object(Kind k, std::string b = {}) : kind(k), bytes(std::move(b)) {}
  Kind kind;
  std::string bytes;           // payload: big-endian number, data, text, UTF-16BE units
  unsigned width = 0;          // integers: 2^width bytes; reals: 4 or 8; constants: the marker
  // A forced width makes even a short count leave the marker, so a count of 3 with width 0 is
  // written as an extra one-byte integer.
  unsigned countWidth = 0xFF;  // 0xFF: in the marker when it fits, else 2^n bytes (0..4)
  // Indexes into the program's object list. Each is at most the object's own index, so it is in
  // range once the object is added.
  std::vector<uint64_t> refs;  // containers (dictionaries: keys, then values)
};

// A single chain can add 65,791 arrays and a program has up to 48 steps, so without this cap
// memory and time would run away.
constexpr uint64_t kMostObjects = 1 << 19;
// 2 MiB. The XML form has no references, so a shared object is written out at each use and a cycle
// would never end; this size stops both.
constexpr size_t kMostXmlBytes = 2 << 20;

// Writes the low `size` bytes of the value, highest first: 0x1234 in 4 bytes is 00 00 12 34. A
// smaller size drops high bytes and a size above 8 leaves leading zeros. The `i < 8` test keeps
// the shift below 64 bits, where it would be undefined.
std::string BigEndian(uint64_t value, unsigned size) {
  std::string out(size, '\0');
  for (unsigned i = 0; i < size && i < 8; ++i) out[size - 1 - i] = char(value >> (8 * i));
  return out;
}

// Turns the input into a list of objects, the last of which is normally the root. It borrows the
// provider, and the writers go on consuming from where Build stopped.
class Program {
 public:
  explicit Program(FuzzedDataProvider *in) : in_(in) {}

  void Build() {
    const unsigned steps = in_->ConsumeIntegralInRange<unsigned>(1, 48);
    // A provider with no bytes left answers each range with its minimum, so without the
    // remaining-bytes test the rest of the steps would only add zero integers.
    for (unsigned i = 0; i < steps && in_->remaining_bytes() > 0 && objects_.size() < kMostObjects; ++i)
      Step();
    // Both writers compute `size() - 1` to find the root, so the list must never be empty. This
    // happens when no input is left for a first step.
    if (objects_.empty()) Add(Object(Object::kAscii, "x"));
  }

  const std::vector<Object> &objects() const { return objects_; }

 private:
  unsigned CountWidth() {
    const uint8_t pick = in_->ConsumeIntegral<uint8_t>();
    return pick < 128 ? 0xFF : pick % 5;  // 1, 2, 4, 8 or 16 bytes
  }
  // An earlier object (shared when chosen twice); now and then a later one,
  // which may close a cycle.
  uint64_t Ref() {
    // Callers ask for references before they add the new object, so the current size is the index
    // that object will get. Adding it first would shift what "itself" means. With an empty list
    // the only possible target is the object itself, index 0.
    const uint64_t n = objects_.size();
    if (n == 0) return 0;
    if (in_->ConsumeIntegral<uint8_t>() == 0xFF) return n;  // itself
    return in_->ConsumeIntegralInRange<uint64_t>(0, n - 1);
  }
  void Add(Object object) { objects_.push_back(std::move(object)); }

  // A key-like string with a NUL or markup characters inside.
  Object Markup() {
    static const char *const kTexts[] = {"a\0b", "'", "\"", "]", "]]>", "<", "&amp;", "-->", "[", "]", "'"};
    const unsigned pick = in_->ConsumeIntegralInRange<unsigned>(0, 10);
    // The first text needs its length given: built from a plain C string it would end at the NUL
    // and be just "a".
    Object o(Object::kAscii, pick == 0 ? std::string("a\0b", 3) : std::string(kTexts[pick]));
    o.countWidth = CountWidth();
    return o;
  }

  void Step() {
    // Chains get three of the sixteen values, and ASCII strings and plain containers two each, so
    // these come up more often than the other kinds.
    switch (in_->ConsumeIntegralInRange<unsigned>(0, 15)) {
      case 0: {
        Object o(Object::kInteger);
        o.width = in_->ConsumeIntegralInRange<unsigned>(0, 4);
        o.bytes = BigEndian(in_->ConsumeIntegral<uint64_t>(), 1u << o.width);
        // BigEndian fills at most 8 bytes, so a 16-byte integer is put together from two halves;
        // otherwise its upper half would always be zero.
        if (o.width == 4)
          o.bytes =
              BigEndian(in_->ConsumeIntegral<uint64_t>(), 8) + BigEndian(in_->ConsumeIntegral<uint64_t>(), 8);
        Add(o);
        break;
      }
      case 1: {
        Object o(Object::kReal);
        o.width = in_->ConsumeBool() ? 8 : 4;
        // The bits are taken as they come, so the number may also be a NaN or an infinity.
        o.bytes = BigEndian(in_->ConsumeIntegral<uint64_t>(), o.width);
        Add(o);
        break;
      }
      case 2: {
        Object o(Object::kDate);
        const double seconds = in_->ConsumeFloatingPoint<double>();
        uint64_t bits = 0;
        // Copies the bit pattern of the double, since the binary form stores a date as a
        // big-endian floating-point number.
        std::memcpy(&bits, &seconds, sizeof bits);
        o.bytes = BigEndian(bits, 8);
        Add(o);
        break;
      }
      case 3: {
        Object o(Object::kData, in_->ConsumeRandomLengthString(64));
        o.countWidth = CountWidth();
        Add(o);
        break;
      }
      case 4:
      case 5: {
        Object o(Object::kAscii, in_->ConsumeRandomLengthString(48));
        o.countWidth = CountWidth();
        Add(o);
        break;
      }
      case 6: {
        Object o(Object::kUtf16);
        const size_t units = in_->ConsumeIntegralInRange<size_t>(0, 24);
        for (size_t i = 0; i < units; ++i) {
          const uint8_t pick = in_->ConsumeIntegral<uint8_t>();
          // One unit in sixteen on average is forced into the surrogate range: picks 0 to 7 give
          // high surrogates from 0xD800, picks 8 to 15 low ones from 0xDC00 to 0xDF80. Lone and
          // wrongly ordered halves come up as well as pairs.
          const uint16_t unit = pick < 16 ? uint16_t(0xD800 + pick * 0x80) : in_->ConsumeIntegral<uint16_t>();
          o.bytes += BigEndian(unit, 2);
        }
        o.countWidth = CountWidth();
        Add(o);
        break;
      }
      case 7: {
        static constexpr uint8_t kConstants[] = {0x00, 0x08, 0x09, 0x0F};
        Object o(Object::kConstant);
        o.width = kConstants[in_->ConsumeIntegralInRange<unsigned>(0, 3)];
        Add(o);
        break;
      }
      case 8: {
        Object o(Object::kUid);
        o.width = in_->ConsumeIntegralInRange<unsigned>(0, 7);
        // Here the width is the byte count minus one, as the marker stores it, and not a power of
        // two as for integers.
        o.bytes = BigEndian(in_->ConsumeIntegral<uint64_t>(), o.width + 1);
        Add(o);
        break;
      }
      case 9:
      case 10: {
        Object o(in_->ConsumeIntegral<uint8_t>() < 16 ? Object::kSet : Object::kArray);
        const unsigned count = in_->ConsumeIntegralInRange<unsigned>(0, 20);
        for (unsigned i = 0; i < count; ++i) o.refs.push_back(Ref());
        o.countWidth = CountWidth();
        Add(o);
        break;
      }
      case 11: {
        Object o(Object::kDictionary);
        const unsigned pairs = in_->ConsumeIntegralInRange<unsigned>(0, 10);
        std::vector<uint64_t> values;
        // Keys and values are drawn in pairs but kept apart, because the binary form lists all key
        // references before all value references. XmlWriter::Write relies on the same split to
        // pair them again.
        for (unsigned i = 0; i < pairs; ++i) {
          o.refs.push_back(Ref());
          values.push_back(Ref());
        }
        o.refs.insert(o.refs.end(), values.begin(), values.end());
        o.countWidth = CountWidth();
        Add(o);
        break;
      }
      case 12:
      case 13:
      case 14: {
        // A chain: each array lists the one before it once or twice, so the
        // list nests `levels` deep and may expand to 2^levels objects.
        const unsigned levels = 1u << in_->ConsumeIntegralInRange<unsigned>(0, 16);
        // Added to the power of two, so that depths just past a limit are reached too, not only
        // exact powers.
        const unsigned jitter = in_->ConsumeIntegralInRange<unsigned>(0, 255);
        const bool twice = in_->ConsumeBool();
        // Drawn once for the whole chain, so tens of thousands of levels cost only a few input
        // bytes.
        const unsigned countWidth = CountWidth();
        // Its leaf: the last object, or a text that markup may end at.
        if (objects_.empty() || in_->ConsumeBool()) Add(Markup());
        for (unsigned i = 0; i < levels + jitter && objects_.size() < kMostObjects; ++i) {
          Object o(Object::kArray);
          // There is always an object below, since the leaf was added if the list was empty. Each
          // new array becomes the next one's child, so the outermost array comes last and is the
          // usual root.
          const uint64_t below = objects_.size() - 1;
          o.refs.push_back(below);
          if (twice) o.refs.push_back(below);
          o.countWidth = countWidth;
          Add(o);
        }
        break;
      }
      default:
        Add(Markup());
        break;
    }
  }

  FuzzedDataProvider *in_;
  std::vector<Object> objects_;
};

// --- binary form ---

std::string Marker(unsigned type, uint64_t count, unsigned countWidth) {
  // The low four bits hold a count up to 14; the value 15 means that an integer with the count
  // follows. Three items in an array give the single byte 0xA3.
  if (countWidth == 0xFF && count < 15) return std::string(1, char(type | count));
  // A count of 20 that does not fit gets width 3: for an array the bytes are 0xAF, 0x13 and then
  // 20 in 8 bytes. The counts Program makes are at most 64, so even a forced one-byte width loses
  // nothing.
  const unsigned width = countWidth == 0xFF ? 3 : countWidth;
  const unsigned bytes = 1u << width;
  std::string out(1, char(type | 0xF));
  out += char(0x10 | width);
  // A count of 16 bytes: the last 8 hold it.
  out += bytes == 16 ? std::string(8, '\0') + BigEndian(count, 8) : BigEndian(count, bytes);
  return out;
}

// The fewest bytes that hold the value, at least one: 255 needs 1 and 256 needs 2. Stopping at 8
// avoids a shift by 64 bits.
unsigned WidthFor(uint64_t most) {
  unsigned size = 1;
  while (size < 8 && (most >> (8 * size)) != 0) ++size;
  return size;
}

// Writes header, objects, offset table and trailer in that order, noting each object's offset on
// the way. If Build used up the input, the remaining choices fall to their minimum: the usual
// header, the narrowest widths and the last object as root.
std::string Binary(const std::vector<Object> &objects, FuzzedDataProvider *in) {
  static const char *const kHeaders[] = {"bplist00", "bplist01", "bplist0?", "bplist15"};
  const uint8_t headerPick = in->ConsumeIntegral<uint8_t>();
  // Only 12 of the 256 picks give an unusual header, so most lists get past the header check.
  std::string out = kHeaders[headerPick < 240 ? 0 : headerPick % 4];
  // The random width can only widen the references, never cut them, so each still names the
  // intended object.
  const unsigned refSize = std::max(WidthFor(objects.size()), in->ConsumeIntegralInRange<unsigned>(1, 8));
  std::vector<uint64_t> offsets;
  offsets.reserve(objects.size());
  for (const Object &o : objects) {
    offsets.push_back(out.size());
    switch (o.kind) {
      case Object::kInteger:
        out += char(0x10 | o.width);
        out += o.bytes;
        break;
      case Object::kReal:
        out += char(o.width == 8 ? 0x23 : 0x22);
        out += o.bytes;
        break;
      case Object::kDate:
        out += '\x33';
        out += o.bytes;
        break;
      case Object::kData:
        out += Marker(0x40, o.bytes.size(), o.countWidth) + o.bytes;
        break;
      case Object::kAscii:
        out += Marker(0x50, o.bytes.size(), o.countWidth) + o.bytes;
        break;
      case Object::kUtf16:
        // The count is in 16-bit units, not bytes.
        out += Marker(0x60, o.bytes.size() / 2, o.countWidth) + o.bytes;
        break;
      case Object::kConstant:
        out += char(o.width);
        break;
      case Object::kUid:
        out += char(0x80 | o.width);
        out += o.bytes;
        break;
      case Object::kArray:
      case Object::kSet:
      case Object::kDictionary: {
        const unsigned type = o.kind == Object::kArray ? 0xA0 : o.kind == Object::kSet ? 0xC0 : 0xD0;
        // A dictionary counts pairs, yet all its references are written below, twice as many as
        // the count.
        const uint64_t count = o.kind == Object::kDictionary ? o.refs.size() / 2 : o.refs.size();
        out += Marker(type, count, o.countWidth);
        for (uint64_t ref : o.refs) out += BigEndian(ref, refSize);
        break;
      }
    }
  }
  const uint64_t table = out.size();
  // Every object starts before the table, so a width that holds the table's own position holds
  // each offset.
  const unsigned offsetSize = std::max(WidthFor(table), in->ConsumeIntegralInRange<unsigned>(1, 8));
  for (uint64_t offset : offsets) out += BigEndian(offset, offsetSize);
  // The trailer is 32 bytes: six zeros, the two widths, then three 8-byte numbers for object
  // count, root and table position. Readers find it from the end of the data, so nothing may
  // follow it.
  out += std::string(6, '\0');
  out += char(offsetSize);
  out += char(refSize);
  // The last object unless chosen otherwise.
  const uint64_t top =
      in->ConsumeBool() ? in->ConsumeIntegralInRange<uint64_t>(0, objects.size() - 1) : objects.size() - 1;
  out += BigEndian(objects.size(), 8) + BigEndian(top, 8) + BigEndian(table, 8);
  return out;
}

// --- XML form ---

class XmlWriter {
 public:
  // The prolog and the root's attribute are chosen first, before the
  // program takes its bytes, so that short inputs reach them too.
  XmlWriter(const std::vector<Object> &objects, FuzzedDataProvider *in, uint8_t prolog, uint8_t rootAttribute)
      : objects_(objects), in_(in), prolog_(prolog), rootAttribute_(rootAttribute) {}

  // Walks the objects from the last one, depth first. It is meant for one call per writer, as the
  // output and the root flag are not reset.
  std::string Write() {
    Prolog();
    out_ += "<plist version=\"1.0\">";
    // An explicit stack: the chains are far deeper than a fuzzer's stack.
    struct Frame {
      uint64_t object;
      size_t next;
    };
    std::vector<Frame> stack;
    // A scalar root is written whole here and pushes no frame, so the loop below does not run.
    Open(objects_.size() - 1, &stack);
    while (!stack.empty()) {
      Frame &top = stack.back();
      const Object &o = objects_[top.object];
      // Past the size limit the open containers are closed one by one instead of leaving the loop,
      // so the end tags still match.
      if (top.next == o.refs.size() || out_.size() > kMostXmlBytes) {
        Close(o);
        stack.pop_back();
        continue;
      }
      // Advance and copy before Open is called: Open may push a frame, which can move the vector's
      // storage and leave `top` dangling.
      const size_t index = top.next++;
      const uint64_t child = o.refs[index];
      if (o.kind == Object::kDictionary && index < o.refs.size() / 2) {
        // Keys, then values: written as pairs, so the value follows its key.
        continue;
      }
      if (o.kind == Object::kDictionary) {
        // With three pairs the references are k0 k1 k2 v0 v1 v2, so index 4 is v1 and its key is
        // at 4 - 3 = 1. Key and value are written in the same turn, so the size limit cannot part
        // them.
        Key(objects_[o.refs[index - o.refs.size() / 2]]);
      }
      if (child < objects_.size()) Open(child, &stack);
    }
    out_ += "</plist>";
    Decorate();
    return out_;
  }

 private:
  template <typename Frame>
  void Open(uint64_t index, std::vector<Frame> *stack) {
    const Object &o = objects_[index];
    switch (o.kind) {
      case Object::kArray:
      case Object::kSet:
      case Object::kDictionary: {
        const char *name = o.kind == Object::kDictionary ? "dict" : "array";
        out_ += '<';
        out_ += name;
        Attribute();
        if (o.refs.empty() && in_->ConsumeBool()) {
          // The tag closes itself, so no frame is pushed and Close adds no end tag.
          out_ += "/>";
          return;
        }
        out_ += '>';
        stack->push_back(Frame{index, size_t{0}});
        return;
      }
      default:
        Scalar(o);
    }
  }
  void Close(const Object &o) { out_ += o.kind == Object::kDictionary ? "</dict>" : "</array>"; }

  // Quotes and brackets inside tags: the readers must see the tag end where
  // the framework does.
  void Attribute() {
    // The first container opened is the root, which takes the attribute chosen up front; later
    // ones draw their own byte. A quarter of the values add something to the tag.
    const uint8_t pick = rooted_ ? in_->ConsumeIntegral<uint8_t>() : rootAttribute_;
    rooted_ = true;
    if (pick < 192) return;
    static const char *const kAttributes[] = {" a='>'", " a=\">\"", " a='", " x=\"'\"", " [", " ]"};
    out_ += kAttributes[pick % 6];
  }

  // Comments, CDATA and entities inside a value's text.
  std::string Text(const std::string &text) {
    // Each character costs one input byte that decides what surrounds it. When the input runs out
    // the pick is 0 and the rest is plain text with entities.
    std::string out;
    for (char c : text) {
      const uint8_t pick = in_->remaining_bytes() > 0 ? in_->ConsumeIntegral<uint8_t>() : 0;
      if (pick > 250) out += "<!-- c -->";
      // The section wraps a single character. For `<` or `&` it wraps the entity, which XML then
      // reads as literal characters and not as an escape.
      if (pick == 250) out += "<![CDATA[";
      switch (c) {
        case '<':
          out += "&lt;";
          break;
        case '&':
          out += pick & 1 ? "&amp;" : "&#38;";
          break;
        default:
          out += c;
      }
      if (pick == 250) out += "]]>";
    }
    return out;
  }

  std::string Number(const Object &o) {
    uint64_t value = 0;
    // Only the last 8 bytes count, so a 16-byte integer gives its low half. The size test keeps
    // the start index from wrapping below zero for shorter ones.
    for (size_t i = o.bytes.size() >= 8 ? o.bytes.size() - 8 : 0; i < o.bytes.size(); ++i)
      value = value << 8 | uint8_t(o.bytes[i]);
    switch (in_->ConsumeIntegralInRange<unsigned>(0, 4)) {
      case 0:
        return std::to_string(int64_t(value));
      case 1:
        // Decimal digits after a hex prefix: the value 258 becomes "0x258", which reads as 600.
        return "0x" + std::to_string(value);
      case 2:
        return "0" + std::to_string(value % 1000);
      case 3:
        // Ten more digits push any value above about 1.8 billion past 64 bits, which exercises
        // overflow.
        return std::to_string(value) + "9999999999";
      default:
        return " " + std::to_string(value % 100);
    }
  }

  void Scalar(const Object &o) {
    switch (o.kind) {
      case Object::kInteger:
        out_ += "<integer>" + Text(Number(o)) + "</integer>";
        break;
      case Object::kReal:
        // The first payload byte picks the number, from 0 to 255 / 7, about 36.43; a byte of 14
        // gives "2.000000".
        out_ += "<real>" + Text(std::to_string(double(uint8_t(o.bytes[0])) / 7.0)) + "</real>";
        break;
      case Object::kDate: {
        static const char *const kDates[] = {"2001-01-01T00:00:00Z", "1900-13-40T25:61:61Z",
                                             "-0044-03-15T12:00:00Z", "99999-01-01T00:00:00Z",
                                             "2001-01-01T00:00:00Zjunk"};
        out_ += "<date>" + Text(kDates[uint8_t(o.bytes[0]) % 5]) + "</date>";
        break;
      }
      case Object::kData: {
        static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        // Each payload byte picks one digit, so byte 65 gives "B". The text does not encode the
        // payload, and its length need not be a multiple of four.
        for (char c : o.bytes) text += kBase64[uint8_t(c) % 64];
        out_ += "<data>" + Text(text) + "</data>";
        break;
      }
      case Object::kConstant:
        out_ += o.width == 0x09 ? "<true/>" : o.width == 0x08 ? "<false></false>" : "<string/>";
        break;
      case Object::kUid:
        // XML lists have no UID type, so it is written as the one-key dictionary that stands for
        // it there. Only the first payload byte is used.
        out_ +=
            "<dict><key>CF$UID</key><integer>" + std::to_string(uint8_t(o.bytes[0])) + "</integer></dict>";
        break;
      default:
        out_ += "<string>" + Text(TextOf(o)) + "</string>";
    }
  }

  void Key(const Object &o) {
    // A key that is not a string is written as "k", so one dictionary may hold the same key
    // several times.
    out_ += "<key>" + Text(o.kind == Object::kAscii || o.kind == Object::kUtf16 ? TextOf(o) : "k") + "</key>";
  }

  // The text of a string object as UTF-8 (units as they come, surrogates too).
  static std::string TextOf(const Object &o) {
    // These bytes go out unchanged and may be above 0x7F, so the XML can hold malformed UTF-8.
    if (o.kind != Object::kUtf16) return o.bytes;
    std::string out;
    for (size_t i = 0; i + 1 < o.bytes.size(); i += 2) {
      const unsigned unit = uint8_t(o.bytes[i]) << 8 | uint8_t(o.bytes[i + 1]);
      if (unit < 0x80) {
        out += char(unit);
      } else if (unit < 0x800) {
        out += char(0xC0 | unit >> 6);
        out += char(0x80 | (unit & 0x3F));
      } else {
        // Surrogates are encoded one by one: 0xD800 becomes ED A0 80, and a pair gives two such
        // sequences, not one of four bytes.
        out += char(0xE0 | unit >> 12);
        out += char(0x80 | ((unit >> 6) & 0x3F));
        out += char(0x80 | (unit & 0x3F));
      }
    }
    return out;
  }

  void Prolog() {
    const uint8_t pick = prolog_;
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    static const char *const kDoctypes[] = {
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"PropertyList-1.0.dtd\">",
        "<!DOCTYPE plist \"[\">",
        "<!DOCTYPE plist [ <!ENTITY e \"x\"> ]>",
        "<!DOCTYPE plist '>' >",
        "<!-- [ -->",
        "<!DOCTYPE plist \"[\">",
        "<!DOCTYPE plist '[' >"};
    out_ += kDoctypes[pick % 7];
    out_ += '\n';
  }

  // Now and then the whole list in UTF-16, as a file may hold it.
  void Decorate() {
    // One pick in eight converts the list, and only if input is left.
    if (in_->remaining_bytes() == 0 || in_->ConsumeIntegral<uint8_t>() < 224) return;
    std::string wide = "\xFF\xFE";
    for (char c : out_) {
      // Every byte becomes one little-endian unit after the byte order mark, so a multi-byte UTF-8
      // sequence turns into several characters. The XML declaration still says UTF-8.
      wide += c;
      wide += '\0';
    }
    out_.swap(wide);
  }

  const std::vector<Object> &objects_;
  FuzzedDataProvider *in_;
  uint8_t prolog_;
  uint8_t rootAttribute_;
  bool rooted_ = false;
  std::string out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool binary = in.ConsumeBool();
  const uint8_t prolog = in.ConsumeIntegral<uint8_t>();
  const uint8_t rootAttribute = in.ConsumeIntegral<uint8_t>();
  Program program(&in);
  program.Build();
  // Only one writer runs, on whatever input Build left over.
  const std::string list = binary ? Binary(program.objects(), &in)
                                  : XmlWriter(program.objects(), &in, prolog, rootAttribute).Write();
  const UInt8 *bytes = reinterpret_cast<const UInt8 *>(list.data());
  // Null means the reader refused the list, which is a normal outcome. A result is owned here and
  // must be released.
  if (CFTypeRef root = CFStandInCreatePropertyListFromBytes(bytes, CFIndex(list.size()))) {
    fuzz::Walk(root);
    CFRelease(root);
  }
  // The same bytes also go to the strings-table reader, whatever the first reader made of them.
  if (CFDictionaryRef table = CFStandInCreateStringsTableFromBytes(bytes, CFIndex(list.size()))) {
    fuzz::Walk(table);
    CFRelease(table);
  }
  return 0;
}
