// The .strings reader: encoding detection, then a small recursive-descent
// scanner over UTF-16 units. Never throws, never reads past the text.
#include "strings_table.h"

#include "bundle_files.h"
#include "plist_reader.h"
#include "runtime.h"

namespace cfstandin::bundle {
namespace {

// The text of a table as UTF-16 units; false when the encoding is unknown.
bool DecodeTable(std::string_view bytes, std::u16string *units) {
  // Bytes are compared as unsigned values: where plain char is signed, 0xFE would read as a
  // negative number and never match the mark.
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // UTF-8 holds unless the first two bytes say otherwise. Without a mark, 22 00 at the start of an
  // even-sized table gives UTF-16LE and 00 22 gives UTF-16BE.
  CFStringEncoding encoding = kCFStringEncodingUTF8;
  bool external = false;
  if (bytes.size() >= 2 &&
      ((byteAt(0) == 0xFE && byteAt(1) == 0xFF) || (byteAt(0) == 0xFF && byteAt(1) == 0xFE))) {
    encoding = kCFStringEncodingUTF16;  // the mark decides the byte order and is dropped
    external = true;
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  } else if (bytes.size() >= 2 && bytes.size() % 2 == 0 && (byteAt(0) == 0) != (byteAt(1) == 0)) {
    // No mark, but a zero byte in the first unit: UTF-16 of ASCII-range text.
    encoding = byteAt(0) == 0 ? kCFStringEncodingUTF16BE : kCFStringEncodingUTF16LE;
  }
  // Reached with nothing left for an empty table or a lone UTF-8 mark: that is a valid table with
  // no text, not an unknown encoding.
  if (bytes.empty()) return true;
  Owned<CFStringRef> text(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(bytes.data()),
                                                  CFIndex(bytes.size()), encoding, external));
  if (!text) return false;
  // The length counts UTF-16 units, so a character outside the basic plane takes two, and the
  // buffer must have its full size before the copy below.
  units->resize(size_t(CFStringGetLength(text.get())));
  if (!units->empty())
    CFStringGetCharacters(text.get(), CFRangeMake(0, CFIndex(units->size())),
                          reinterpret_cast<UniChar *>(units->data()));
  return true;
}

bool IsBareWordUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'.' || c == u'-' || c == u'$' || c == u':' || c == u'/';
}

// Besides ASCII blanks this takes the byte-order mark character and the Unicode line and paragraph
// separators, so a stray mark between tokens does no harm.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xFEFF ||
         c == 0x2028 || c == 0x2029;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A cursor that only moves forward. A failed read does not rewind, so the caller has to stop at
// the first false instead of trying another form.
class Scanner {
 public:
  // Only a reference is kept: the text must outlive the scanner and stay unchanged.
  explicit Scanner(const std::u16string &text) : text_(text) {}

  // Skips blanks and comments; false on a comment that never ends.
  bool SkipFiller() {
    for (;;) {
      while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
      if (Peek(0) == u'/' && Peek(1) == u'*') {
        const size_t end = text_.find(u"*/", pos_ + 2);
        if (end == std::u16string::npos) return false;
        pos_ = end + 2;
      } else if (Peek(0) == u'/' && Peek(1) == u'/') {
        while (pos_ < text_.size() && text_[pos_] != u'\n' && text_[pos_] != u'\r') ++pos_;
      } else {
        return true;
      }
    }
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  bool Take(char16_t c) {
    if (Peek(0) != c) return false;
    ++pos_;
    return true;
  }

  // A quoted string or a bare word.
  bool ReadToken(std::u16string *out) {
    // Cleared first because the caller reuses the same strings for every pair.
    out->clear();
    if (Take(u'"')) return ReadQuotedRest(out);
    while (pos_ < text_.size() && IsBareWordUnit(text_[pos_])) {
      // "//" and "/*" start comments, not words.
      if (text_[pos_] == u'/' && (Peek(1) == u'/' || Peek(1) == u'*')) break;
      out->push_back(text_[pos_++]);
    }
    // An empty bare word means no token was found, while a quoted "" has already returned true
    // above.
    return !out->empty();
  }

 private:
  // Past the end this gives 0, which matches no delimiter or digit, so callers can look ahead
  // without a bounds check.
  char16_t Peek(size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : char16_t(0);
  }

  bool ReadQuotedRest(std::u16string *out) {
    while (pos_ < text_.size()) {
      const char16_t c = text_[pos_++];
      if (c == u'"') return true;
      if (c != u'\\') {
        out->push_back(c);
        continue;
      }
      // A backslash as the last unit fails here; ReadEscape reads its first unit unchecked and
      // relies on this.
      if (pos_ >= text_.size()) return false;
      ReadEscape(out);
    }
    return false;  // no closing quote
  }

  void ReadEscape(std::u16string *out) {
    const char16_t c = text_[pos_++];
    switch (c) {
      case u'n':
        out->push_back(u'\n');
        return;
      case u't':
        out->push_back(u'\t');
        return;
      case u'r':
        out->push_back(u'\r');
        return;
      case u'U':
      case u'u': {
        unsigned value = 0;
        int digits = 0;
        // Takes up to four digits and stops early at a non-digit: \U00e9 gives 0xE9, and \U41;
        // gives 0x41 with the semicolon left in the text.
        for (; digits < 4 && HexValue(Peek(0)) >= 0; ++digits)
          value = value * 16 + unsigned(HexValue(text_[pos_++]));
        // "\U" with no digits stands for the letter itself.
        out->push_back(digits == 0 ? c : char16_t(value));
        return;
      }
      default:
        break;
    }
    if (c >= u'0' && c <= u'7') {
      unsigned value = unsigned(c - u'0');
      // The first digit is already in the value, so at most two more follow: \101 goes 1, 8, 65,
      // which is "A".
      for (int digits = 1; digits < 3 && Peek(0) >= u'0' && Peek(0) <= u'7'; ++digits) {
        value = value * 8 + unsigned(text_[pos_++] - u'0');
      }
      out->push_back(char16_t(value));  // octal escapes name Latin-1 code points
      return;
    }
    out->push_back(c);  // \" \\ and any other escaped unit stand for themselves
  }

  const std::u16string &text_;
  size_t pos_ = 0;
};

CFStringRef NewUnitsString(const std::u16string &units) {
  return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar *>(units.data()),
                                      CFIndex(units.size()));
}

// The dictionary retains what it stores, so both local references can go at the end. A repeated
// key replaces the earlier value.
void AddPair(CFMutableDictionaryRef table, const std::u16string &key, const std::u16string &value) {
  Owned<CFStringRef> cfKey(NewUnitsString(key));
  Owned<CFStringRef> cfValue(NewUnitsString(value));
  if (cfKey && cfValue) CFDictionarySetValue(table, cfKey.get(), cfValue.get());
}

// A null root or one that is not a dictionary adds nothing, leaving the table as it was.
void CopyStringPairs(CFTypeRef root, CFMutableDictionaryRef table) {
  if (root == nullptr || CFGetTypeID(root) != CFDictionaryGetTypeID()) return;
  const CFDictionaryRef source = static_cast<CFDictionaryRef>(root);
  const CFIndex count = CFDictionaryGetCount(source);
  // Keys and values come back as parallel arrays of borrowed references, valid while the source
  // dictionary lives.
  std::vector<const void *> keys(static_cast<size_t>(count));
  std::vector<const void *> values(static_cast<size_t>(count));
  if (count > 0) CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
  for (size_t i = 0; i < keys.size(); ++i) {
    if (CFGetTypeID(keys[i]) == CFStringGetTypeID() && CFGetTypeID(values[i]) == CFStringGetTypeID()) {
      CFDictionarySetValue(table, keys[i], values[i]);
    }
  }
}

}  // namespace

// Each turn reads one whole pair. The end is accepted only between pairs, after trailing blanks
// and comments are skipped.
bool ParseStringsText(const std::u16string &text, CFMutableDictionaryRef table) {
  UncountedScope quiet;
  Scanner scanner(text);
  std::u16string key;
  std::u16string value;
  for (;;) {
    if (!scanner.SkipFiller()) return false;
    if (scanner.AtEnd()) return true;
    if (!scanner.ReadToken(&key) || !scanner.SkipFiller()) return false;
    if (scanner.Take(u';')) {  // "key"; stands for "key" = "key";
      AddPair(table, key, key);
      continue;
    }
    // The pair is added only once its semicolon is seen: in a = b; c = d the first pair is kept,
    // the second is dropped and the result is false.
    if (!scanner.Take(u'=') || !scanner.SkipFiller() || !scanner.ReadToken(&value) || !scanner.SkipFiller() ||
        !scanner.Take(u';')) {
      return false;
    }
    AddPair(table, key, value);
  }
}

CFDictionaryRef ParseStringsTable(std::string_view bytes) {
  UncountedScope quiet;
  CFMutableDictionaryRef table =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (table == nullptr) return nullptr;
  if (LooksLikePropertyList(bytes)) {
    // Once the bytes look like a property list they are never retried as plain text, so a failed
    // read gives an empty table.
    Owned<CFTypeRef> root(ReadPropertyList(bytes));
    CopyStringPairs(root.get(), table);
    return table;
  }
  std::u16string text;
  if (!DecodeTable(bytes, &text)) return table;
  // A UTF-16 table may itself hold a property list in XML form.
  if (!text.empty() && text.find(u"<?xml") == 0) {
    // The property-list reader takes bytes, so the decoded units are turned into UTF-8 first.
    if (std::optional<std::string> utf8 = Utf8OfString(Owned<CFStringRef>(NewUnitsString(text)).get())) {
      Owned<CFTypeRef> root(ReadPropertyList(*utf8));
      CopyStringPairs(root.get(), table);
    }
    return table;
  }
  // The result can be ignored: pairs read before a syntax error are already in the table.
  ParseStringsText(text, table);
  return table;
}

}  // namespace cfstandin::bundle
