// The OpenStep text reader: a recursive-descent scanner over UTF-16 units.
// Nesting is bounded before each step down, so the input cannot exhaust the
// stack; it never throws and never reads past the text.
#include "plist/openstep_parser.h"

#include <vector>

#include "plist/plist_bounds.h"
#include "runtime/runtime.h"

namespace cfstandin::plist {
namespace {

// The upper half of the NeXTSTEP encoding (the lower half is ASCII).
constexpr char16_t kNextStepUpper[128] = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC,
    0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7, 0x00A9, 0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192,
    0x00A7, 0x00A4, 0x2019, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x00AE, 0x2013, 0x2020, 0x2021,
    0x00B7, 0x00A6, 0x00B6, 0x2022, 0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, 0x00AC, 0x00BF, 0x00B9,
    0x02CB, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD,
    0x02DB, 0x02C7, 0x2014, 0x00B1, 0x00BC, 0x00BD, 0x00BE, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5,
    0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1,
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB,
    0x0131, 0x00FC, 0x00FD, 0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, 0x0000, 0x0000,
};

bool IsBareUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c == u'/' || c == u':' || c == u'.' || c == u'-';
}

bool IsSpace(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == u' ' || c == 0x2028 || c == 0x2029; }

// Between the digit pairs of <data>, as the framework allows.
bool IsDataBlank(char16_t c) {
  return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool IsLineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

CFMutableDictionaryRef NewDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

CFStringRef NewString(std::u16string_view units) {
  return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar *>(units.data()),
                                      CFIndex(units.size()));
}

// Pairs made objects and set in a dictionary, as every nested one is read.
class DictionarySink final : public PairSink {
 public:
  explicit DictionarySink(CFMutableDictionaryRef into) : into_(into) {}

  void AddText(std::u16string_view key, std::u16string_view value) override {
    Owned<CFStringRef> keyString(NewString(key));
    Owned<CFStringRef> valueString(NewString(value));
    CFDictionarySetValue(into_, keyString.get(), valueString.get());
  }
  void AddKeyAsValue(std::u16string_view key) override {
    Owned<CFStringRef> keyString(NewString(key));
    CFDictionarySetValue(into_, keyString.get(), keyString.get());
  }
  void AddObject(std::u16string_view key, CFTypeRef value) override {
    Owned<CFStringRef> keyString(NewString(key));
    CFDictionarySetValue(into_, keyString.get(), value);
  }

 private:
  CFMutableDictionaryRef into_;
};

class Parser {
 public:
  explicit Parser(const std::u16string &text) : text_(text) {}

  // The line where reading stopped, for the log.
  size_t Line() const {
    size_t line = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i)
      line += IsLineEnd(text_[i]) && !(text_[i] == u'\n' && i > 0 && text_[i - 1] == u'\r');
    return line;
  }

  CFTypeRef ParseRoot() {
    SkipFiller();
    if (AtEnd()) return NewDictionary();
    Owned<CFTypeRef> root(ParseObject(0));
    if (!root) return nullptr;
    SkipFiller();
    if (AtEnd()) return root.release();
    if (CFGetTypeID(root.get()) != CFStringGetTypeID()) return nullptr;
    // A string with more after it: the text is a list of pairs.
    pos_ = 0;
    Owned<CFMutableDictionaryRef> pairs(NewDictionary());
    DictionarySink sink(pairs.get());
    if (!ReadPairs(sink, 0)) return nullptr;
    return pairs.release();
  }

  // The same steps as ParseRoot, with the root dictionary's pairs handed to
  // `into`: a table's strings need not become objects here.
  TableText ParseTableRoot(PairSink &into) {
    SkipFiller();
    if (AtEnd()) return TableText::kTable;
    if (Peek() == u'{') {
      ++pos_;
      if (!ReadPairs(into, 1)) return TableText::kBroken;
      SkipFiller();
      if (!Take(u'}')) return TableText::kBroken;
      SkipFiller();
      return AtEnd() ? TableText::kTable : TableText::kBroken;  // no more may follow a dictionary
    }
    if (StartsString()) {
      std::u16string_view first;
      if (!ScanString(&buffer_, &first)) return TableText::kBroken;
      SkipFiller();
      if (AtEnd()) return TableText::kNotTable;
      pos_ = 0;
      return ReadPairs(into, 0) ? TableText::kTable : TableText::kBroken;
    }
    Owned<CFTypeRef> root(ParseObject(0));
    if (!root) return TableText::kBroken;
    SkipFiller();
    return AtEnd() ? TableText::kNotTable : TableText::kBroken;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char16_t Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : 0; }

  // Blanks and comments; a block comment that never ends runs to the end.
  void SkipFiller() {
    while (!AtEnd()) {
      if (IsSpace(Peek())) {
        ++pos_;
      } else if (Peek() == u'/' && Peek(1) == u'*') {
        const size_t end = text_.find(u"*/", pos_ + 2);
        pos_ = end == std::u16string::npos ? text_.size() : end + 2;
      } else if (Peek() == u'/' && Peek(1) == u'/') {
        while (!AtEnd() && !IsLineEnd(Peek())) ++pos_;
      } else {
        return;
      }
    }
  }

  // At a character that may start an object.
  CFTypeRef ParseObject(unsigned depth) {
    const char16_t c = Peek();
    if (c == u'"' || c == u'\'' || IsBareUnit(c)) return ParseString();
    if (c == u'<') return ParseData();
    if (depth >= kMaxPlistDepth) return nullptr;
    if (c == u'{') return ParseBraced(depth + 1);
    if (c == u'(') return ParseArray(depth + 1);
    return nullptr;
  }

  bool StartsString() const { return Peek() == u'"' || Peek() == u'\'' || IsBareUnit(Peek()); }

  // key = value; pairs up to the end (or a '}' when braced). After a
  // completed pair, anything that cannot start a key ends the list.
  bool ReadPairs(PairSink &into, unsigned depth) {
    std::u16string keyBuffer;  // this level's own: a value may hold pairs of its own
    for (;;) {
      SkipFiller();
      if (!StartsString()) return true;
      std::u16string_view key;
      if (!ScanString(&keyBuffer, &key)) return false;
      SkipFiller();
      if (Take(u';')) {  // "key"; stands for "key" = "key";
        into.AddKeyAsValue(key);
        continue;
      }
      if (!Take(u'=')) return false;
      SkipFiller();
      if (StartsString()) {
        std::u16string_view value;
        if (!ScanString(&buffer_, &value)) return false;
        SkipFiller();
        if (!Take(u';')) return false;
        into.AddText(key, value);
        continue;
      }
      Owned<CFTypeRef> value(ParseObject(depth));
      if (!value) return false;
      SkipFiller();
      if (!Take(u';')) return false;
      into.AddObject(key, value.get());
    }
  }

  CFTypeRef ParseBraced(unsigned depth) {
    ++pos_;
    Owned<CFMutableDictionaryRef> dictionary(NewDictionary());
    DictionarySink sink(dictionary.get());
    if (!ReadPairs(sink, depth)) return nullptr;
    SkipFiller();
    return Take(u'}') ? dictionary.release() : nullptr;
  }

  CFTypeRef ParseArray(unsigned depth) {
    ++pos_;
    Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    SkipFiller();
    while (!Take(u')')) {
      Owned<CFTypeRef> item(ParseObject(depth));
      if (!item) return nullptr;
      CFArrayAppendValue(array.get(), item.get());
      SkipFiller();
      if (Take(u')')) break;
      if (!Take(u',')) return nullptr;
      SkipFiller();
    }
    return array.release();
  }

  // <hex digits>, blanks (not comments) allowed between pairs.
  CFTypeRef ParseData() {
    ++pos_;
    std::vector<UInt8> bytes;
    for (;;) {
      while (IsDataBlank(Peek())) ++pos_;
      if (Take(u'>')) break;
      const int high = HexValue(Peek());
      const int low = HexValue(Peek(1));
      if (high < 0 || low < 0) return nullptr;
      bytes.push_back(UInt8(high << 4 | low));
      pos_ += 2;
    }
    return CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
  }

  CFTypeRef ParseString() {
    std::u16string_view units;
    return ScanString(&buffer_, &units) ? NewString(units) : nullptr;
  }

  // A quoted or bare string at a unit that starts one: its units, a view of
  // the text or of `buffer` (escapes undone there); false when it is broken.
  bool ScanString(std::u16string *buffer, std::u16string_view *units) {
    if (Peek() != u'"' && Peek() != u'\'') {
      const size_t start = pos_;
      while (!AtEnd() && IsBareUnit(Peek())) ++pos_;
      *units = std::u16string_view(text_.data() + start, pos_ - start);
      return true;
    }
    const char16_t quote = text_[pos_++];
    // Without an escape the units are the text's own.
    for (size_t end = pos_; end < text_.size() && text_[end] != u'\\'; ++end) {
      if (text_[end] == quote) {
        *units = std::u16string_view(text_.data() + pos_, end - pos_);
        pos_ = end + 1;
        return true;
      }
    }
    buffer->clear();
    while (!AtEnd()) {
      const char16_t c = text_[pos_++];
      if (c == quote) {
        *units = *buffer;
        return true;
      }
      if (c != u'\\') {
        buffer->push_back(c);
      } else if (AtEnd() || !ReadEscape(buffer)) {
        return false;
      }
    }
    return false;  // no closing quote
  }

  bool ReadEscape(std::u16string *buffer) {
    const char16_t c = text_[pos_++];
    static constexpr struct {
      char16_t letter;
      char16_t control;
    } kControls[] = {{u'a', 0x07}, {u'b', 0x08}, {u'f', 0x0C}, {u'n', 0x0A},
                     {u'r', 0x0D}, {u't', 0x09}, {u'v', 0x0B}};
    for (const auto &control : kControls) {
      if (c == control.letter) {
        buffer->push_back(control.control);
        return true;
      }
    }
    if (c >= u'0' && c <= u'7') {
      unsigned value = unsigned(c - u'0');
      for (int digits = 1; digits < 3 && Peek() >= u'0' && Peek() <= u'7'; ++digits)
        value = value * 8 + unsigned(text_[pos_++] - u'0');
      buffer->push_back(NextStepCharacter(value & 0xFF));
      return true;
    }
    if (c == u'U') {
      unsigned value = 0;
      for (int digits = 0; digits < 4 && HexValue(Peek()) >= 0; ++digits)
        value = value * 16 + unsigned(HexValue(text_[pos_++]));
      buffer->push_back(char16_t(value));
      return true;
    }
    buffer->push_back(c);  // \" \\ a line end, and any other unit stand for themselves
    return true;
  }

  bool Take(char16_t c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }

  const std::u16string &text_;
  size_t pos_ = 0;
  std::u16string buffer_;  // a string's units while escapes are undone
};

}  // namespace

char16_t NextStepCharacter(unsigned byte) {
  return byte < 0x80 ? char16_t(byte) : kNextStepUpper[(byte - 0x80) & 0x7F];
}

CFTypeRef ParseOpenStepText(const std::u16string &text, ReadFailure *why) {
  UncountedScope quiet;
  Parser parser(text);
  CFTypeRef root = parser.ParseRoot();
  if (root == nullptr && why != nullptr)
    *why = "old-style plist: syntax error on line " + std::to_string(parser.Line());
  return root;
}

TableText ReadOpenStepTable(const std::u16string &text, PairSink &into, ReadFailure *why) {
  UncountedScope quiet;
  Parser parser(text);
  const TableText read = parser.ParseTableRoot(into);
  if (read == TableText::kBroken && why != nullptr)
    *why = "old-style plist: syntax error on line " + std::to_string(parser.Line());
  return read;
}

}  // namespace cfstandin::plist
