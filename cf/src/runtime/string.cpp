// CFString: creation from bytes and units, access, conversion and comparison.
#include <CoreFoundation/CFString.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>

#include "runtime/range_check.h"
#include "runtime/string_encodings.h"
#include "runtime/string_object.h"

namespace cfstandin {

// Creates strings as UTF-16 units stored directly behind their object, and reads, encodes and
// compares them. ASCII given as UTF-8 is mostly widened straight into a new string; other bytes
// pass through DecodeBytes and a temporary buffer. The public functions reach the units through
// AsString, which yields null for null or a foreign type, so each has its own answer for a bad
// reference. Units must not change once a reference is handed out, because CFStringCreateCopy
// shares the object.
CFTypeID StringTypeID() {
  static const CFTypeID id = RegisterType("CFString");
  return id;
}

String *String::Make(size_t count) {
  static_assert(sizeof(String) % alignof(char16_t) == 0, "the units follow the object");
  // One block holds the object and its units, plus one unit for the terminator that the length
  // leaves out: a string of 3 units needs room for 4.
  void *memory = ::operator new(sizeof(String) + (count + 1) * sizeof(char16_t));
  String *string = new (memory) String(count);
  // Only the terminator is written here. The caller must fill the other units through data()
  // before it shares the string.
  string->Units()[count] = u'\0';
  return string;
}

String *String::Make(std::u16string_view units) {
  String *string = Make(units.size());
  // An empty view may have a null data pointer, which memcpy does not accept even for zero bytes.
  if (!units.empty()) std::memcpy(string->data(), units.data(), units.size() * sizeof(char16_t));
  return string;
}

bool String::Equals(const Object &other) const {
  return units() == static_cast<const String &>(other).units();
}

CFHashCode String::Hash() const {
  CFHashCode hash = 14695981039346656037ull;
  // Each unit is mixed in by xor and then a multiplication that wraps, so order counts. Only the
  // units take part, which keeps the hash in step with Equals.
  for (char16_t unit : units()) hash = (hash ^ unit) * 1099511628211ull;
  return hash;
}

std::string String::Describe() const {
  std::string text;
  // The first call has no buffer and only measures; the second writes into a text of exactly that
  // size. Both must get the same arguments, or the size no longer matches.
  const EncodeResult measure = EncodeUnits(Units(), size_, kCFStringEncodingUTF8, '?', false, nullptr, 0);
  text.resize(size_t(measure.bytesUsed));
  EncodeUnits(Units(), size_, kCFStringEncodingUTF8, '?', false, reinterpret_cast<UInt8 *>(text.data()),
              CFIndex(text.size()));
  return text;
}

const String *AsString(CFTypeRef ref) { return AsKind<const String>(ref, StringTypeID()); }

CFStringRef NewString(std::u16string_view units) {
  return static_cast<CFStringRef>(ToRef(String::Make(units)));
}

namespace {

// UTF-8 text that is all ASCII is its own units: widened in one pass, without
// the decoder's work per byte. Keys, values and paths of property lists and
// bundles nearly always are. The test is one loop the compiler can make
// vector-wide.
bool IsAscii(const UInt8 *bytes, size_t count) {
  // One byte with its top bit set leaves that bit set in the total: 0x41 with 0xC3 gives 0xC3,
  // which fails the test. Empty input leaves 0 and counts as ASCII.
  UInt8 any = 0;
  for (size_t i = 0; i < count; ++i) any |= bytes[i];
  return any < 0x80;
}

// ASCII bytes (as UTF-8 they are their own units) widened straight into a new
// string, with no buffer between; null when a byte is not ASCII.
CFStringRef NewAsciiString(const UInt8 *bytes, size_t count) {
  // Null here means only that the general decoder must take over, not that creation failed.
  if (!IsAscii(bytes, count)) return nullptr;
  String *string = String::Make(count);
  std::copy(bytes, bytes + count, string->data());
  return static_cast<CFStringRef>(ToRef(string));
}

}  // namespace

CFStringRef NewStringFromUtf8(std::string_view text) {
  const UInt8 *bytes = reinterpret_cast<const UInt8 *>(text.data());
  if (CFStringRef ascii = NewAsciiString(bytes, text.size())) return ascii;
  std::u16string units;
  if (!DecodeBytes(bytes, text.size(), kCFStringEncodingUTF8, false, &units)) return nullptr;
  return NewString(units);
}

// Clears the output first and fills it only once success is certain, so a false result leaves it
// empty.
bool Utf8Of(CFStringRef ref, std::string *out) {
  out->clear();
  const String *string = AsString(ref);
  if (string == nullptr) return false;
  const std::u16string_view units = string->units();
  // ASCII units are their own UTF-8 bytes: narrowed in one pass, not measured
  // and encoded by the general encoder (names, types and paths nearly always are).
  char16_t any = 0;
  for (char16_t unit : units) any |= unit;
  if (any < 0x80) {
    out->assign(units.begin(), units.end());
    return true;
  }
  const EncodeResult measure =
      EncodeUnits(units.data(), units.size(), kCFStringEncodingUTF8, 0, false, nullptr, 0);
  // Fewer units converted than the string has means it cannot be encoded whole; no partial text is
  // returned.
  if (measure.unitsConverted != CFIndex(units.size())) return false;
  out->resize(size_t(measure.bytesUsed));
  EncodeUnits(units.data(), units.size(), kCFStringEncodingUTF8, 0, false,
              reinterpret_cast<UInt8 *>(out->data()), CFIndex(out->size()));
  return true;
}

namespace {

bool IsValidRange(const String &string, CFRange range) {
  return RangeFits(range, CFIndex(string.units().size()));
}

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Compares two runs of decimal digits by value.
int CompareDigitRuns(const char16_t *a, size_t aLength, const char16_t *b, size_t bLength) {
  while (aLength > 1 && *a == u'0') ++a, --aLength;
  while (bLength > 1 && *b == u'0') ++b, --bLength;
  // With leading zeros gone, the longer run is the larger number, so 007 against 12 is decided by
  // length 1 against 2. One digit is kept, so 000 compares as 0. No run is converted to an
  // integer, so its length cannot cause an overflow.
  if (aLength != bLength) return aLength < bLength ? -1 : 1;
  for (size_t i = 0; i < aLength; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// Unit by unit, optionally case-folded, with digit runs compared by value.
int CompareNumerically(std::u16string_view a, std::u16string_view b, bool caseless) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // file10 and file9 agree up to the digits; then 10 is compared with 9 and file10 sorts later,
    // where plain unit order would put it first.
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t iEnd = i, jEnd = j;
      while (iEnd < a.size() && IsDigit(a[iEnd])) ++iEnd;
      while (jEnd < b.size() && IsDigit(b[jEnd])) ++jEnd;
      const int order = CompareDigitRuns(a.data() + i, iEnd - i, b.data() + j, jEnd - j);
      if (order != 0) return order;
      // Runs of equal value may differ in length, so each index moves to its own end. This makes
      // a01 and a1 compare as equal, though Equals tells them apart.
      i = iEnd, j = jEnd;
      continue;
    }
    // Folding maps one unit to one character, so ß does not match ss here, while the
    // u_strCaseCompare path in CompareUnits does match them.
    const UChar32 x = caseless ? u_foldCase(a[i], U_FOLD_CASE_DEFAULT) : a[i];
    const UChar32 y = caseless ? u_foldCase(b[j], U_FOLD_CASE_DEFAULT) : b[j];
    if (x != y) return x < y ? -1 : 1;
    ++i, ++j;
  }
  // When one string runs out first, it sorts first: a comes before a1.
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

// Only the sign of the result has meaning; CFStringCompare turns it into one of the three public
// values.
int CompareUnits(std::u16string_view a, std::u16string_view b, CFStringCompareFlags flags) {
  const bool caseless = (flags & kCFCompareCaseInsensitive) != 0;
  // The numeric flag is tested first and takes the caseless choice along, so the two can be
  // combined.
  if ((flags & kCFCompareNumerically) != 0) return CompareNumerically(a, b, caseless);
  if (caseless) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(reinterpret_cast<const UChar *>(a.data()), int32_t(a.size()),
                                           reinterpret_cast<const UChar *>(b.data()), int32_t(b.size()),
                                           U_FOLD_CASE_DEFAULT, &status);
    // If ICU reports an error, the comparison falls through to exact unit order.
    if (U_SUCCESS(status)) return order;
  }
  return a.compare(b);
}

}  // namespace
}  // namespace cfstandin

using cfstandin::AsString;
using cfstandin::String;

extern "C" {

CFTypeID CFStringGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::StringTypeID();
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8 *bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
  CFSTANDIN_COUNT_CALL();
  // Null bytes are allowed with a length of 0 and give an empty string in UTF-8, since the ASCII
  // path then reads nothing.
  if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) return nullptr;
  if (encoding == kCFStringEncodingUTF8) {
    // The external-representation flag can be passed over here: a UTF-8 byte order mark is not
    // ASCII, so bytes that carry one go on to the decoder.
    if (CFStringRef ascii = cfstandin::NewAsciiString(bytes, size_t(numBytes))) return ascii;
  }
  std::u16string units;
  if (!cfstandin::DecodeBytes(bytes, size_t(numBytes), encoding, isExternalRepresentation != 0, &units))
    return nullptr;
  return cfstandin::NewString(units);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar *chars, CFIndex numChars) {
  CFSTANDIN_COUNT_CALL();
  if (numChars < 0 || (chars == nullptr && numChars > 0)) return nullptr;
  return cfstandin::NewString(
      std::u16string_view(reinterpret_cast<const char16_t *>(chars), size_t(numChars)));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char *cStr, CFStringEncoding encoding) {
  CFSTANDIN_COUNT_CALL();
  if (cStr == nullptr) return nullptr;
  std::u16string units;
  // The text ends at its first zero byte, so the encoding must be one that puts no zero bytes
  // inside the text.
  if (!cfstandin::DecodeBytes(reinterpret_cast<const UInt8 *>(cStr), std::strlen(cStr), encoding, false,
                              &units)) {
    return nullptr;
  }
  return cfstandin::NewString(units);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
  CFSTANDIN_COUNT_CALL();
  // Strings are immutable: the copy is the same object, retained.
  if (AsString(theString) == nullptr) return nullptr;
  // The caller owes a release for the copy as for any new string; on a constant both steps do
  // nothing.
  return static_cast<CFStringRef>(cfstandin::RetainObject(theString));
}

CFIndex CFStringGetLength(CFStringRef theString) {
  CFSTANDIN_COUNT_CALL();
  const String *string = AsString(theString);
  return string != nullptr ? CFIndex(string->units().size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
  CFSTANDIN_COUNT_CALL();
  const String *string = AsString(theString);
  // A zero result is ambiguous, as the string may itself hold a zero unit at that index.
  if (string == nullptr || idx < 0 || idx >= CFIndex(string->units().size())) return 0;
  return string->units()[size_t(idx)];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer) {
  CFSTANDIN_COUNT_CALL();
  const String *string = AsString(theString);
  if (string == nullptr || buffer == nullptr || !cfstandin::IsValidRange(*string, range)) return;
  // The buffer must have room for range.length units; no terminator is added.
  std::memcpy(buffer, string->units().data() + range.location, size_t(range.length) * sizeof(UniChar));
}

Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  CFSTANDIN_COUNT_CALL();
  const String *string = AsString(theString);
  if (string == nullptr || buffer == nullptr || bufferSize <= 0) return false;
  // Emptied before the encoding is checked, so an unsupported one leaves a valid empty C string
  // behind.
  buffer[0] = '\0';
  if (!cfstandin::IsEncodingSupported(encoding)) return false;
  const std::u16string_view units = string->units();
  const cfstandin::EncodeResult result = cfstandin::EncodeUnits(
      units.data(), units.size(), encoding, 0, false, reinterpret_cast<UInt8 *>(buffer), bufferSize - 1);
  // It is all or nothing. With one byte kept for the terminator, hello in UTF-8 needs a buffer of
  // 6; with 5 the result is false and the buffer is emptied.
  if (result.unitsConverted != CFIndex(units.size())) {
    buffer[0] = '\0';
    return false;
  }
  buffer[result.bytesUsed] = '\0';
  return true;
}

const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
  CFSTANDIN_COUNT_CALL();
  const String *string = AsString(theString);
  // Only ASCII constants keep a C string that every such encoding reads alike;
  // callers fall back to CFStringGetCString.
  if (string == nullptr || !string->IsConstant() || string->constantText().empty()) return nullptr;
  const bool asciiCompatible = encoding == kCFStringEncodingASCII || encoding == kCFStringEncodingUTF8 ||
                               encoding == kCFStringEncodingMacRoman ||
                               encoding == kCFStringEncodingISOLatin1 ||
                               encoding == kCFStringEncodingWindowsLatin1;
  if (!asciiCompatible) return nullptr;
  const std::string &text = string->constantText();
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  // The pointer leads into the object's own text and stays valid because a constant is never
  // freed.
  return ascii ? text.c_str() : nullptr;
}

const UniChar *CFStringGetCharactersPtr(CFStringRef theString) {
  CFSTANDIN_COUNT_CALL();
  const String *string = AsString(theString);
  // The units belong to the string, so the pointer is good only while the caller keeps the string
  // alive.
  return string != nullptr ? reinterpret_cast<const UniChar *>(string->units().data()) : nullptr;
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8 *buffer, CFIndex maxBufLen,
                         CFIndex *usedBufLen) {
  CFSTANDIN_COUNT_CALL();
  // Zeroed before the checks, so a rejected call reports no bytes used.
  if (usedBufLen != nullptr) *usedBufLen = 0;
  const String *string = AsString(theString);
  if (string == nullptr || !cfstandin::IsValidRange(*string, range) || maxBufLen < 0) return 0;
  const cfstandin::EncodeResult result =
      cfstandin::EncodeUnits(string->units().data() + range.location, size_t(range.length), encoding,
                             lossByte, isExternalRepresentation != 0, buffer, maxBufLen);
  if (usedBufLen != nullptr) *usedBufLen = result.bytesUsed;
  // The result counts units and usedBufLen counts bytes: é in UTF-8 gives 1 and 2.
  return result.unitsConverted;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  CFSTANDIN_COUNT_CALL();
  const CFIndex perUnit = cfstandin::MaxBytesPerUnit(encoding);
  // The zero test must come before the division. Dividing the limit avoids overflow in the
  // product: at 3 bytes a unit, lengths above 3074457345618258602 are refused.
  if (length < 0 || perUnit == 0 || length > (CFIndex(0x7fffffffffffffffL) / perUnit)) return kCFNotFound;
  return length * perUnit;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
  CFSTANDIN_COUNT_CALL();
  const String *a = AsString(theString1);
  const String *b = AsString(theString2);
  // Null (or a non-string) sorts before every string.
  if (a == nullptr || b == nullptr) {
    // At least one side is null here, so equal pointers mean that both are.
    if (a == b) return kCFCompareEqualTo;
    return a == nullptr ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  const int order = cfstandin::CompareUnits(a->units(), b->units(), compareOptions);
  if (order == 0) return kCFCompareEqualTo;
  return order < 0 ? kCFCompareLessThan : kCFCompareGreaterThan;
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix) {
  CFSTANDIN_COUNT_CALL();
  const String *string = AsString(theString);
  const String *start = AsString(prefix);
  // An empty prefix is answered with false, although the comparison below would accept it.
  if (string == nullptr || start == nullptr || start->units().empty()) return false;
  // compare stops at the end of a short string, so ab against the prefix abc is unequal and
  // nothing is read past the end.
  return string->units().compare(0, start->units().size(), start->units()) == 0;
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix) {
  CFSTANDIN_COUNT_CALL();
  const String *string = AsString(theString);
  const String *end = AsString(suffix);
  if (string == nullptr || end == nullptr || end->units().empty()) return false;
  const std::u16string_view units = string->units();
  const std::u16string_view tail = end->units();
  // The size test guards the unsigned subtraction, which would wrap for a longer suffix. For
  // file.txt and .txt the comparison starts at 8 - 4 = 4.
  return units.size() >= tail.size() && units.compare(units.size() - tail.size(), tail.size(), tail) == 0;
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::IsEncodingSupported(encoding);
}

}  // extern "C"

// Descriptions are strings: made here, beside the strings, so the runtime's
// core does not reach up to them.
extern "C" {

CFStringRef CFCopyDescription(CFTypeRef cf) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Object *object = cfstandin::FromRef(cf);
  if (object == nullptr) return nullptr;
  // Describe is virtual, so each kind words its own text: a string gives its contents, the null
  // object gives <CFNull>. The caller must release the result.
  return cfstandin::NewStringFromUtf8(object->Describe());
}

CFStringRef CFCopyTypeIDDescription(CFTypeID typeID) {
  CFSTANDIN_COUNT_CALL();
  const char *name = cfstandin::TypeName(typeID);
  // An identifier that was never registered has no name and gives null.
  return name != nullptr ? cfstandin::NewStringFromUtf8(name) : nullptr;
}

}  // extern "C"
