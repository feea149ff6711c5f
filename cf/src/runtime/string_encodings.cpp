// Text encodings of the stand-in's strings. Single-byte encodings are 256-entry
// tables (Mac Roman and Windows Latin 1 built once from ICU's converters);
// the Unicode forms are coded here, strictly: ill-formed input is refused.
#include "runtime/string_encodings.h"

#include <unicode/ucnv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace cfstandin {
namespace {

// Converts text between bytes and UTF-16 units, driven by a table that gives each supported
// encoding a form and a byte order. Decoding looks the encoding up, then hands the bytes to the
// decoder for its form, which rejects the whole input at the first ill-formed piece. Encoding
// walks the units one character at a time through a bounded writer, so it can stop part-way and
// report how far it got. Single-byte encodings share lookup tables that are built together on
// first use and then only read; an encoding whose table could not be built is treated as
// unsupported.
enum class Form { kSingleByte, kUtf8, kUtf16, kUtf32 };
// kDetect: a byte-order mark may decide (external representation), else machine order.
enum class Order { kNone, kDetect, kBig, kLittle };

struct EncodingInfo {
  CFStringEncoding encoding;
  Form form;
  Order order;
  const char *icuName;  // single-byte tables taken from ICU; null: built here
};

// The first four rows are picked by index in TableFor, so their order must stay as it is; rows
// after them are found only by searching.
constexpr EncodingInfo kEncodings[] = {
    {kCFStringEncodingMacRoman, Form::kSingleByte, Order::kNone, "macintosh"},
    {kCFStringEncodingWindowsLatin1, Form::kSingleByte, Order::kNone, "windows-1252"},
    {kCFStringEncodingISOLatin1, Form::kSingleByte, Order::kNone, nullptr},
    {kCFStringEncodingASCII, Form::kSingleByte, Order::kNone, nullptr},
    {kCFStringEncodingUTF8, Form::kUtf8, Order::kNone, nullptr},
    {kCFStringEncodingUTF16, Form::kUtf16, Order::kDetect, nullptr},
    {kCFStringEncodingUTF16BE, Form::kUtf16, Order::kBig, nullptr},
    {kCFStringEncodingUTF16LE, Form::kUtf16, Order::kLittle, nullptr},
    {kCFStringEncodingUTF32, Form::kUtf32, Order::kDetect, nullptr},
    {kCFStringEncodingUTF32BE, Form::kUtf32, Order::kBig, nullptr},
    {kCFStringEncodingUTF32LE, Form::kUtf32, Order::kLittle, nullptr},
};

// A linear search over a handful of rows. The pointer refers to the static table, so it stays
// valid; null means the encoding is unknown, which every caller tests first.
const EncodingInfo *FindEncoding(CFStringEncoding encoding) {
  for (const EncodingInfo &info : kEncodings) {
    if (info.encoding == encoding) return &info;
  }
  return nullptr;
}

constexpr bool kMachineIsBig = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
constexpr char16_t kUndefined = 0xFFFF;  // no single-byte encoding maps a byte to U+FFFF

// One single-byte encoding: byte -> unit, and the reverse for the upper half.
struct ByteTable {
  std::array<char16_t, 256> toUnit{};
  // Filled from every defined byte, ASCII included, so encoding needs no separate path for low
  // values.
  std::unordered_map<char16_t, UInt8> fromUnit;
  // Stays false when ICU cannot supply the converter; the encoding then fails in both directions
  // instead of using an empty table.
  bool available = false;
};

struct UConverterCloser {
  void operator()(UConverter *converter) const { ucnv_close(converter); }
};

// Asks ICU about each byte on its own. An early return leaves `available` false, which is how
// failure reaches the callers.
void FillFromIcu(const char *name, ByteTable *table) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, UConverterCloser> converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return;
  // By default ICU puts a substitute character in place of an unmappable byte. Stopping with an
  // error instead lets the loop mark that byte as undefined.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return;
  for (int byte = 0; byte < 256; ++byte) {
    const char source = static_cast<char>(byte);
    UChar unit[4];
    // ICU functions do nothing when handed a failed status, so one undefined byte would spoil all
    // later ones without this. The converter is reset for the same reason: no state may carry over
    // from the previous byte.
    status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter.get());
    const int32_t length = ucnv_toUChars(converter.get(), unit, 4, &source, 1, &status);
    table->toUnit[byte] = (U_SUCCESS(status) && length == 1) ? static_cast<char16_t>(unit[0]) : kUndefined;
  }
  table->available = true;
}

ByteTable BuildTable(const EncodingInfo &info) {
  ByteTable table;
  if (info.icuName != nullptr) {
    FillFromIcu(info.icuName, &table);
  } else {
    // ASCII leaves 128 to 255 undefined, while ISO Latin 1 maps each byte to the unit of equal
    // value, so 0xE9 becomes U+00E9.
    const int limit = info.encoding == kCFStringEncodingASCII ? 128 : 256;
    for (int byte = 0; byte < 256; ++byte) table.toUnit[byte] = byte < limit ? char16_t(byte) : kUndefined;
    table.available = true;
  }
  // Runs downwards so that, if two bytes map to the same unit, the lower byte is stored last and
  // wins.
  for (int byte = 255; byte >= 0; --byte) {
    if (table.toUnit[byte] != kUndefined) table.fromUnit[table.toUnit[byte]] = static_cast<UInt8>(byte);
  }
  return table;
}

// Expects a single-byte entry; anything other than the first three cases gets the ASCII table. The
// first call builds all four tables, and C++ makes that initialisation of local statics
// thread-safe.
const ByteTable &TableFor(const EncodingInfo &info) {
  static const ByteTable macRoman = BuildTable(kEncodings[0]);
  static const ByteTable windowsLatin1 = BuildTable(kEncodings[1]);
  static const ByteTable isoLatin1 = BuildTable(kEncodings[2]);
  static const ByteTable ascii = BuildTable(kEncodings[3]);
  switch (info.encoding) {
    case kCFStringEncodingMacRoman:
      return macRoman;
    case kCFStringEncodingWindowsLatin1:
      return windowsLatin1;
    case kCFStringEncodingISOLatin1:
      return isoLatin1;
    default:
      return ascii;
  }
}

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Splits values above U+FFFF into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top bits
// 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00. The value is not checked here, so callers
// must refuse surrogates and values above U+10FFFF first.
void AppendCodePoint(uint32_t c, std::u16string *out) {
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
    return;
  }
  c -= 0x10000;
  out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// On failure `out` keeps the units decoded before the bad byte, so its content means something
// only when the result is true.
bool DecodeSingleByte(const EncodingInfo &info, const UInt8 *bytes, size_t count, std::u16string *out) {
  const ByteTable &table = TableFor(info);
  if (!table.available) return false;
  out->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char16_t unit = table.toUnit[bytes[i]];
    if (unit == kUndefined) return false;
    out->push_back(unit);
  }
  return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// A leading mark is dropped, with or without the external-representation flag.
// A null `out` only checks.
bool DecodeUtf8(const UInt8 *bytes, size_t count, std::u16string *out) {
  size_t i = 0;
  if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
  if (out != nullptr) out->reserve(count - i);
  while (i < count) {
    const UInt8 lead = bytes[i];
    if (lead < 0x80) {
      if (out != nullptr) out->push_back(lead);
      ++i;
      continue;
    }
    size_t length;
    uint32_t c;
    uint32_t minimum;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms; a stray
    // continuation byte (0x80 to 0xBF) also falls through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      minimum = 0x10000;
    } else {
      return false;
    }
    // A character cut off by the end of input is refused before its missing bytes are read. Since
    // `i` is below `count`, the subtraction cannot wrap.
    if (count - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const UInt8 next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
      c = (c << 6) | (next & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 gives 0, below the three-byte minimum;
    // ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (c < minimum || c > 0x10FFFF || IsSurrogate(c)) return false;
    if (out != nullptr) AppendCodePoint(c, out);
    i += length;
  }
  return true;
}

// Resolves kDetect. When `lookForMark`, a leading byte-order mark of the
// given width decides and is dropped; without one, `defaultBig` holds.
bool IsBigEndian(Order order, const UInt8 *bytes, size_t count, bool lookForMark, bool defaultBig,
                 size_t width, size_t *skip) {
  *skip = 0;
  // A fixed order returns before any search for a mark, with `skip` still 0, so a leading U+FEFF
  // is decoded as an ordinary character.
  if (order == Order::kBig) return true;
  if (order == Order::kLittle) return false;
  // `width` must be 2 or 4, as it selects the mark patterns. Input shorter than a mark goes
  // straight to the default.
  if (lookForMark && count >= width) {
    static const UInt8 kBig16[] = {0xFE, 0xFF}, kLittle16[] = {0xFF, 0xFE};
    static const UInt8 kBig32[] = {0, 0, 0xFE, 0xFF}, kLittle32[] = {0xFF, 0xFE, 0, 0};
    const UInt8 *big = width == 2 ? kBig16 : kBig32;
    const UInt8 *little = width == 2 ? kLittle16 : kLittle32;
    if (std::memcmp(bytes, big, width) == 0) {
      *skip = width;
      return true;
    }
    if (std::memcmp(bytes, little, width) == 0) {
      *skip = width;
      return false;
    }
  }
  return defaultBig;
}

// Assembles the value by shifts, so neither the machine's order nor the alignment of `p` matters:
// bytes 12 34 read as 0x1234 big-endian and 0x3412 little-endian.
uint32_t ReadUnit(const UInt8 *p, size_t width, bool big) {
  uint32_t value = 0;
  for (size_t k = 0; k < width; ++k) value |= uint32_t(p[k]) << (8 * (big ? width - 1 - k : k));
  return value;
}

// UTF-16 keeps unpaired surrogates, as the framework's strings do.
bool DecodeUtf16(Order order, const UInt8 *bytes, size_t count, bool external, std::u16string *out) {
  // An odd count would leave half a unit at the end; refusing it here also keeps the loop's
  // two-byte reads inside the input.
  if (count % 2 != 0) return false;
  // Only an external representation has a mark; it then defaults to big-endian.
  size_t skip;
  const bool big = IsBigEndian(order, bytes, count, external, external || kMachineIsBig, 2, &skip);
  out->reserve((count - skip) / 2);
  for (size_t i = skip; i < count; i += 2) out->push_back(static_cast<char16_t>(ReadUnit(bytes + i, 2, big)));
  return true;
}

bool DecodeUtf32(Order order, const UInt8 *bytes, size_t count, std::u16string *out) {
  if (count % 4 != 0) return false;
  // UTF-32 looks for a mark whatever the flag says, and defaults to big-endian.
  size_t skip;
  const bool big = IsBigEndian(order, bytes, count, true, true, 4, &skip);
  out->reserve((count - skip) / 4);
  for (size_t i = skip; i < count; i += 4) {
    const uint32_t c = ReadUnit(bytes + i, 4, big);
    // Unlike UTF-16 input, surrogates are refused here, even two that would form a pair; this is
    // also the check AppendCodePoint relies on.
    if (c > 0x10FFFF || IsSurrogate(c)) return false;
    AppendCodePoint(c, out);
  }
  return true;
}

// Writes `bytes` when they fit; false when the buffer is full.
class Writer {
 public:
  Writer(UInt8 *buffer, CFIndex maxBytes) : buffer_(buffer), maxBytes_(maxBytes) {}
  // All or nothing: a refused piece changes neither the buffer nor `used_`, so a multi-byte
  // character is never split. With a null buffer the limit is ignored and only the count grows.
  bool Put(const UInt8 *bytes, size_t count) {
    if (buffer_ != nullptr) {
      if (used_ + CFIndex(count) > maxBytes_) return false;
      std::memcpy(buffer_ + used_, bytes, count);
    }
    used_ += CFIndex(count);
    return true;
  }
  bool PutUnit(uint32_t value, size_t width, bool big) {
    UInt8 bytes[4];
    for (size_t k = 0; k < width; ++k) bytes[k] = UInt8(value >> (8 * (big ? width - 1 - k : k)));
    return Put(bytes, width);
  }
  CFIndex used() const { return used_; }

 private:
  UInt8 *buffer_;
  CFIndex maxBytes_;
  CFIndex used_ = 0;
};

// One character of `units` at `i`: its code point and units taken; a lone
// surrogate comes back as itself.
uint32_t NextCodePoint(const char16_t *units, size_t count, size_t i, size_t *taken) {
  const uint32_t first = units[i];
  *taken = 1;
  // A high surrogate pairs only with a low one directly after it, and the bounds test comes before
  // that unit is read. D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
  if (first >= 0xD800 && first <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
      units[i + 1] <= 0xDFFF) {
    *taken = 2;
    return 0x10000 + ((first - 0xD800) << 10) + (units[i + 1] - 0xDC00);
  }
  return first;
}

// The bytes of one code point, or 0 when the encoding cannot hold it.
size_t EncodeCodePoint(const EncodingInfo &info, uint32_t c, bool big, UInt8 *bytes) {
  switch (info.form) {
    case Form::kSingleByte: {
      const ByteTable &table = TableFor(info);
      // The range test must come before the narrowing cast: U+10041 would otherwise be cut to
      // 0x0041 and encoded as the letter A.
      const auto found = c < 0x10000 ? table.fromUnit.find(char16_t(c)) : table.fromUnit.end();
      if (found == table.fromUnit.end()) return 0;
      bytes[0] = found->second;
      return 1;
    }
    case Form::kUtf8: {
      if (IsSurrogate(c)) return 0;
      if (c < 0x80) {
        bytes[0] = UInt8(c);
        return 1;
      }
      if (c < 0x800) {
        // U+00E9 becomes C3 A9: the top bits 0x3 go into the lead byte and the low six bits 0x29
        // into the continuation.
        bytes[0] = UInt8(0xC0 | (c >> 6)), bytes[1] = UInt8(0x80 | (c & 0x3F));
        return 2;
      }
      if (c < 0x10000) {
        bytes[0] = UInt8(0xE0 | (c >> 12)), bytes[1] = UInt8(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = UInt8(0x80 | (c & 0x3F));
        return 3;
      }
      bytes[0] = UInt8(0xF0 | (c >> 18)), bytes[1] = UInt8(0x80 | ((c >> 12) & 0x3F));
      bytes[2] = UInt8(0x80 | ((c >> 6) & 0x3F)), bytes[3] = UInt8(0x80 | (c & 0x3F));
      return 4;
    }
    case Form::kUtf32:
      if (IsSurrogate(c)) return 0;
      for (size_t k = 0; k < 4; ++k) bytes[k] = UInt8(c >> (8 * (big ? 3 - k : k)));
      return 4;
    // EncodeUnits copies UTF-16 units directly and does not come here for them.
    case Form::kUtf16:
      break;
  }
  return 0;
}

}  // namespace

bool IsEncodingSupported(CFStringEncoding encoding) {
  const EncodingInfo *info = FindEncoding(encoding);
  return info != nullptr && (info->form != Form::kSingleByte || TableFor(*info).available);
}

bool DecodeBytes(const UInt8 *bytes, size_t count, CFStringEncoding encoding, bool external,
                 std::u16string *out) {
  // Clearing first lets a caller retry with another encoding into the same string after a failure,
  // as InternConstant does.
  out->clear();
  const EncodingInfo *info = FindEncoding(encoding);
  if (info == nullptr) return false;
  // Empty input succeeds for any usable encoding and never touches `bytes`.
  if (count == 0) return info->form != Form::kSingleByte || TableFor(*info).available;
  switch (info->form) {
    case Form::kSingleByte:
      return DecodeSingleByte(*info, bytes, count, out);
    case Form::kUtf8:
      return DecodeUtf8(bytes, count, out);
    case Form::kUtf16:
      return DecodeUtf16(info->order, bytes, count, external, out);
    case Form::kUtf32:
      return DecodeUtf32(info->order, bytes, count, out);
  }
  return false;
}

bool IsWellFormedUtf8(const UInt8 *bytes, size_t count) {
  // Info files are mostly ASCII: pass over it eight bytes at a time, then
  // check the rest from the first word that holds a high byte (a character
  // boundary, since every byte before it is ASCII).
  size_t ascii = 0;
  for (; ascii + 8 <= count; ascii += 8) {
    uint64_t word;
    // Copying into a word avoids an unaligned read. The mask tests the top bit of all eight bytes,
    // so byte order is irrelevant.
    std::memcpy(&word, bytes + ascii, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  // Also covers the last few bytes that do not fill a word. The null output makes this a check
  // with no allocation.
  return DecodeUtf8(bytes + ascii, count - ascii, nullptr);
}

EncodeResult EncodeUnits(const char16_t *units, size_t count, CFStringEncoding encoding, UInt8 lossByte,
                         bool external, UInt8 *buffer, CFIndex maxBytes) {
  EncodeResult result;
  const EncodingInfo *info = FindEncoding(encoding);
  if (info == nullptr || (info->form == Form::kSingleByte && !TableFor(*info).available)) return result;
  // An encoding without a fixed order is written in machine order, and the mark, when asked for,
  // is written in that same order.
  const bool big = info->order == Order::kBig || (info->order != Order::kLittle && kMachineIsBig);
  Writer writer(buffer, maxBytes);
  if (external && info->order == Order::kDetect) {
    const size_t width = info->form == Form::kUtf16 ? 2 : 4;
    // If even the mark does not fit, the result stays at zero units and zero bytes. Otherwise the
    // mark counts in `bytesUsed` but not in `unitsConverted`: measuring one UTF-16 unit with a
    // mark gives 4 bytes and 1 unit.
    if (!writer.PutUnit(0xFEFF, width, big)) return result;
  }
  size_t i = 0;
  while (i < count) {
    if (info->form == Form::kUtf16) {
      // Units are copied without looking at pairing, so an unpaired surrogate survives and
      // `lossByte` is never needed.
      if (!writer.PutUnit(units[i], 2, big)) break;
      ++i;
      continue;
    }
    size_t taken;
    const uint32_t c = NextCodePoint(units, count, i, &taken);
    UInt8 bytes[4];
    size_t length = EncodeCodePoint(*info, c, big, bytes);
    if (length == 0) {
      if (lossByte == 0) break;
      // UTF-32 must widen the loss byte to a full four-byte unit; the other forms reaching this
      // point write it as one byte.
      length = info->form == Form::kUtf32 ? EncodeCodePoint(*info, lossByte, big, bytes) : 1;
      if (info->form != Form::kUtf32) bytes[0] = lossByte;
    }
    if (!writer.Put(bytes, length)) break;
    // Advances only after the bytes are stored, so both counts describe the same prefix and a
    // caller can resume at `unitsConverted`. A surrogate pair replaced by one loss byte still
    // counts as two units.
    i += taken;
  }
  result.unitsConverted = CFIndex(i);
  result.bytesUsed = writer.used();
  return result;
}

// The bound is for each unit and leaves out any byte-order mark, which a caller sizing a buffer
// for external output must add.
CFIndex MaxBytesPerUnit(CFStringEncoding encoding) {
  const EncodingInfo *info = FindEncoding(encoding);
  if (info == nullptr) return 0;
  switch (info->form) {
    case Form::kSingleByte:
      return 1;
    case Form::kUtf8:
      return 3;  // a surrogate pair (two units) takes four bytes
    case Form::kUtf16:
      return 2;
    case Form::kUtf32:
      return 4;
  }
  return 0;
}

}  // namespace cfstandin
