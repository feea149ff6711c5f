// The XML reader, as the framework reads the format: a tag ends at its first
// '>' (quotes mean nothing inside a tag), a <!DOCTYPE> ends at its first '>'
// and one with '[' before that breaks the list, comments and processing
// instructions may stand between elements but not inside a value (only CDATA
// may, in strings and reals), and every value is read by the framework's rule.
// Containers are kept on an explicit stack, never by recursion; every piece of
// text is looked at once, entities included.
#include "plist/xml_reader.h"

#include <locale.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plist/held_refs.h"
#include "runtime/array_adopt.h"
#include "runtime/dictionary_adopt.h"
#include "runtime/runtime.h"
#include "runtime/string_encodings.h"
#include "runtime/string_object.h"

namespace cfstandin::plist {
namespace {

enum class Tag {
  kPlist,
  kArray,
  kDict,
  kData,
  kDate,
  kFalse,
  kInteger,
  kKey,
  kReal,
  kString,
  kTrue,
  kUnknown
};

constexpr struct {
  std::string_view name;
  Tag tag;
} kTags[] = {
    {"plist", Tag::kPlist}, {"array", Tag::kArray},   {"dict", Tag::kDict},       {"data", Tag::kData},
    {"date", Tag::kDate},   {"false", Tag::kFalse},   {"integer", Tag::kInteger}, {"key", Tag::kKey},
    {"real", Tag::kReal},   {"string", Tag::kString}, {"true", Tag::kTrue},
};

Tag TagNamed(std::string_view name) {
  for (const auto &known : kTags) {
    if (known.name == name) return known.tag;
  }
  return Tag::kUnknown;
}

std::string_view NameOf(Tag tag) {
  for (const auto &known : kTags) {
    if (known.tag == tag) return known.name;
  }
  return "?";
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Base64 digits; '=' counts as a zero digit; anything else below 128 is skipped.
constexpr std::array<signed char, 128> kBase64 = [] {
  std::array<signed char, 128> table{};
  for (auto &entry : table) entry = -1;
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = static_cast<signed char>(i);
    table['a' + i] = static_cast<signed char>(26 + i);
  }
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<signed char>(52 + i);
  table['+'] = 62;
  table['/'] = 63;
  table['='] = 0;
  return table;
}();

// The days before each month (1-12; 13 is a whole year); other months add nothing.
constexpr uint16_t kDaysBefore[16] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365, 0, 0};

// Years counted from 2001 (year 0), leap as the framework's calendar has it.
bool IsLeap(int64_t year) {
  int64_t y = (year + 1) % 400;
  if (y < 0) y = -y;
  return (y & 3) == 0 && y != 100 && y != 200 && y != 300;
}

// Days from 2001-01-01 to the given day, as the framework's Gregorian
// arithmetic counts them: fields out of range are not refused but add on.
double DaysFrom2001(int64_t year, int month, int day) {
  const int64_t cycles = year / 400;  // 146097 days each
  double days = double(cycles) * 146097.0;
  year -= cycles * 400;
  for (int64_t y = year; y < 0; ++y) days -= 365 + IsLeap(y);
  for (int64_t y = 0; y < year; ++y) days += 365 + IsLeap(y);
  if (month >= 1 && month <= 13) days += kDaysBefore[month] + (month > 2 && IsLeap(year));
  return days + (day - 1);
}

// The framework's white space before an integer, byte by byte: controls,
// space, 0x7F-0xA0, and the start of some three-byte spaces.
bool IsIntegerBlank(std::string_view text, size_t at) {
  const unsigned char first = static_cast<unsigned char>(text[at]);
  if (first < 0x21 || (first > 0x7E && first < 0xA1)) return true;
  if ((first != 0xE2 && first != 0xE3) || text.size() - at < 3) return false;
  const unsigned char second = static_cast<unsigned char>(text[at + 1]);
  const unsigned char third = static_cast<unsigned char>(text[at + 2]);
  if (first == 0xE2 && second == 0x80) return (third >= 80 && third <= 0x8B) || third == 0xAF;
  if (first == 0xE2 && second == 0x81) return third == 0x9F;
  return first == 0xE3 && second == 0x80 && third == 0x80;
}

bool IsUnicodeSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool IsRealCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

bool EqualIgnoringCase(const std::u16string &units, std::string_view ascii) {
  if (units.size() != ascii.size()) return false;
  for (size_t i = 0; i < ascii.size(); ++i) {
    char16_t c = units[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != char16_t(ascii[i])) return false;
  }
  return true;
}

// A real's text as the framework scans it: a special name, or blanks then a
// number that is the whole rest of the text.
bool RealOf(const std::u16string &units, double *value) {
  static constexpr struct {
    std::string_view name;
    double value;
  } kNames[] = {{"nan", __builtin_nan("")},      {"+infinity", __builtin_inf()},
                {"-infinity", -__builtin_inf()}, {"infinity", __builtin_inf()},
                {"-inf", -__builtin_inf()},      {"inf", __builtin_inf()},
                {"+inf", __builtin_inf()}};
  for (const auto &special : kNames) {
    if (EqualIgnoringCase(units, special.name)) {
      *value = special.value;
      return true;
    }
  }
  size_t at = 0;
  while (at < units.size() && IsUnicodeSpace(units[at])) ++at;
  std::string number;
  for (size_t i = at; i < units.size() && IsRealCharacter(units[i]); ++i) number += char(units[i]);
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  char *end = nullptr;
  *value = strtod_l(number.c_str(), &end, c);
  const size_t used = size_t(end - number.c_str());
  return used > 0 && at + used == units.size();
}

class XmlReader {
 public:
  XmlReader(std::string_view text, ReadFailure *why) : text_(text), why_(why) {}

  CFTypeRef Read() {
    if (!Prolog()) return nullptr;
    Owned<CFTypeRef> root;
    if (!Body(&root)) return nullptr;
    return root.release();
  }

 private:
  // An open element: its items are `items_` from `first` on (a dict's keys
  // and values in turn, null where a value has no form; a plist's one object).
  struct Frame {
    Tag tag;  // plist, array or dict
    size_t first;
  };
  // A plist holding its object, or a dict its key waiting for a value.
  bool Holding(const Frame &frame) const { return (items_.size() - frame.first) % 2 == 1; }

  bool Fail(const char *reason) {
    if (why_ != nullptr && why_->empty()) {
      size_t line = 1;
      for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
      *why_ = std::string(reason) + " on line " + std::to_string(line);
    }
    return false;
  }

  size_t Left() const { return text_.size() - pos_; }
  char At(size_t at) const { return text_[at]; }
  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // From `from`, past the first "-->" that ends before the last byte.
  bool SkipComment(size_t from) {
    const size_t end = from <= text_.size() ? text_.find("-->", from) : std::string_view::npos;
    if (end == std::string_view::npos || end + 3 >= text_.size()) return Fail("unterminated comment");
    pos_ = end + 3;
    return true;
  }

  bool SkipInstruction(size_t from) {
    const size_t end = text_.find("?>", from);
    if (end == std::string_view::npos || end + 2 >= text_.size())
      return Fail("unterminated processing instruction");
    pos_ = end + 2;
    return true;
  }

  // After "<!": DOCTYPE up to its first '>'; a '[' before it is refused.
  bool SkipDoctype() {
    if (text_.substr(pos_, 7) != "DOCTYPE") return Fail("malformed DTD");
    pos_ += 7;
    const size_t end = text_.find_first_of("[>", pos_);
    if (end == std::string_view::npos) return Fail("unexpected end of text in the DTD");
    pos_ = end;
    if (At(end) == '[') return Fail("unexpected character [ in the DTD");
    ++pos_;
    return true;
  }

  // Up to the first element, leaving `pos_` after its '<'.
  bool Prolog() {
    for (;;) {
      SkipBlanks();
      if (Left() < 2) return Fail("no XML content");
      if (At(pos_) != '<') return Fail("unexpected character before the first element");
      ++pos_;
      if (At(pos_) == '!') {
        ++pos_;
        if (Left() >= 2 && At(pos_) == '-' && At(pos_ + 1) == '-') {
          // The framework steps one character too far here: "<!--->" is not closed.
          if (!SkipComment(pos_ + 3)) return false;
        } else if (!SkipDoctype()) {
          return false;
        }
      } else if (At(pos_) == '?') {
        if (!SkipInstruction(pos_ + 1)) return false;
      } else {
        return true;
      }
    }
  }

  enum class Next { kElement, kEnd, kError };

  // Blanks, comments and instructions between elements; then an element
  // (`pos_` after its '<') or an end tag (`pos_` at its '<').
  Next NextContent() {
    for (;;) {
      SkipBlanks();
      if (Left() < 2) return Fail("unexpected end of text"), Next::kError;
      if (At(pos_) != '<') return Fail("unexpected character while looking for a tag"), Next::kError;
      ++pos_;
      switch (At(pos_)) {
        case '?':
          if (!SkipInstruction(pos_)) return Next::kError;
          break;
        case '!':
          if (Left() < 3 || At(pos_ + 1) != '-' || At(pos_ + 2) != '-')
            return Fail("markup that is not a comment between elements"), Next::kError;
          if (!SkipComment(pos_ + 3)) return Next::kError;
          break;
        case '/':
          --pos_;
          return Next::kEnd;
        default:
          return Next::kElement;
      }
    }
  }

  bool Body(Owned<CFTypeRef> *root) {
    Owned<CFTypeRef> value;
    bool isKey = false;
    if (!Element(&value, &isKey)) return false;
    if (stack_.empty()) {
      *root = std::move(value);
      return true;
    }
    while (!stack_.empty()) {
      const Next next = NextContent();
      if (next == Next::kError) return false;
      if (next == Next::kEnd) {
        Owned<CFTypeRef> done;
        if (!Close(&done)) return false;
        stack_.pop_back();
        if (stack_.empty()) {
          *root = std::move(done);
        } else if (!Deliver(std::move(done), false)) {
          return false;
        }
        continue;
      }
      const Frame &current = stack_.back();
      if (current.tag == Tag::kDict && !Holding(current) && text_.substr(pos_, 3) != "key")
        return Fail("a value where a key belongs in a dict");
      const size_t depth = stack_.size();
      if (!Element(&value, &isKey)) return false;
      if (stack_.size() == depth && !Deliver(std::move(value), isKey)) return false;
    }
    // Whatever follows the root element is not looked at, as in the framework.
    return true;
  }

  bool Deliver(Owned<CFTypeRef> value, bool isKey) {
    const Frame &frame = stack_.back();
    switch (frame.tag) {
      case Tag::kPlist:
        if (Holding(frame)) return Fail("more than one object in a plist");
        break;
      case Tag::kArray:
        // A value with no form (a UID) is left out.
        if (!value) return true;
        break;
      default:
        if (!Holding(frame) && !isKey) return Fail("a value where a key belongs in a dict");
        break;
    }
    items_.Push(value.release());
    return true;
  }

  // At the '<' of the end tag of the innermost open element.
  bool Close(Owned<CFTypeRef> *done) {
    const Frame &frame = stack_.back();
    if (frame.tag == Tag::kPlist && !Holding(frame)) return Fail("an empty plist");
    if (frame.tag == Tag::kDict && Holding(frame)) return Fail("a key without its value");
    if (!CloseTag(frame.tag)) return false;
    if (frame.tag != Tag::kPlist) --containers_;
    if (frame.tag == Tag::kPlist) {
      *done = Owned<CFTypeRef>(items_.refs()[frame.first]);
      items_.ForgetFrom(frame.first);
    } else if (frame.tag == Tag::kArray) {
      *done = Owned<CFTypeRef>(NewTypeArrayAdopting(items_.TakeFrom(frame.first)));
    } else {
      Owned<CFMutableDictionaryRef> dictionary(TakeDictionary(frame.first));
      // { CF$UID = number } is a UID, which has no form here: left out.
      CFTypeRef uid = CFDictionaryGetCount(dictionary.get()) == 1
                          ? CFDictionaryGetValue(dictionary.get(), CFSTR("CF$UID"))
                          : nullptr;
      if (uid == nullptr || CFGetTypeID(uid) != CFNumberGetTypeID())
        *done = Owned<CFTypeRef>(dictionary.release());
    }
    return true;
  }

  // The dict of the keys and values from `first` on, made once they are all
  // read. A value with no form leaves its key out; the later of two equal
  // keys gives the value, as setting them one by one would.
  CFMutableDictionaryRef TakeDictionary(size_t first) {
    std::vector<const void *> &items = items_.refs();
    size_t kept = first;
    for (size_t i = first; i < items.size(); i += 2) {
      if (items[i + 1] == nullptr) {
        ReleaseObject(items[i]);
        continue;
      }
      items[kept] = items[i];
      items[kept + 1] = items[i + 1];
      kept += 2;
    }
    // No pair, no pointer into the items (there may be none at all).
    const size_t pairs = (kept - first) / 2;
    const void *const *keys = pairs > 0 ? items.data() + first : nullptr;
    CFMutableDictionaryRef dictionary =
        NewTypeDictionaryAdopting(keys, pairs > 0 ? keys + 1 : nullptr, pairs, 2, EqualKeys::kLastValueWins);
    items_.ForgetFrom(first);
    return dictionary;
  }

  // `</name` blanks `>` at `pos_`.
  bool CloseTag(Tag tag) {
    const std::string_view name = NameOf(tag);
    if (Left() < name.size() + 3) return Fail("unexpected end of text before a close tag");
    if (At(pos_) != '<' || At(pos_ + 1) != '/')
      return Fail("unexpected character while looking for a close tag");
    pos_ += 2;
    if (text_.substr(pos_, name.size()) != name) return Fail("a close tag that does not match its open tag");
    pos_ += name.size();
    SkipBlanks();
    if (pos_ >= text_.size() || At(pos_) != '>') return Fail("unexpected character in a close tag");
    ++pos_;
    return true;
  }

  // One element, `pos_` after its '<': a value in `value`, or (a non-empty
  // container) a new frame.
  bool Element(Owned<CFTypeRef> *value, bool *isKey) {
    *isKey = false;
    *value = Owned<CFTypeRef>();
    const size_t start = pos_;
    size_t nameEnd = std::string_view::npos;
    while (pos_ < text_.size() && At(pos_) != '>') {
      if (nameEnd == std::string_view::npos && IsBlank(At(pos_))) nameEnd = pos_;
      ++pos_;
    }
    if (pos_ >= text_.size()) return Fail("unterminated tag");
    const bool empty = pos_ > start && At(pos_ - 1) == '/';
    if (nameEnd == std::string_view::npos) nameEnd = pos_ - (empty ? 1 : 0);
    ++pos_;
    if (nameEnd <= start) return Fail("malformed tag");
    const Tag tag = TagNamed(text_.substr(start, nameEnd - start));
    switch (tag) {
      case Tag::kPlist:
        if (empty) return Fail("an empty plist tag");
        stack_.push_back(Frame{Tag::kPlist, items_.size()});
        return true;
      case Tag::kArray:
      case Tag::kDict:
        return OpenContainer(tag, empty, value);
      case Tag::kKey:
      case Tag::kString: {
        *isKey = tag == Tag::kKey;
        if (empty) {
          *value = Owned<CFTypeRef>(NewString(std::u16string()));
          return true;
        }
        std::string scratch;
        std::string_view bytes;
        if (!Text(&scratch, &bytes)) return false;
        CFStringRef string = NewStringFromUtf8(bytes);
        if (string == nullptr) return Fail("a string that is not UTF-8");
        *value = Owned<CFTypeRef>(string);
        return CloseTag(tag);
      }
      case Tag::kTrue:
      case Tag::kFalse:
        if (!empty && !CloseTag(tag)) return false;
        *value = Owned<CFTypeRef>(CFRetain(tag == Tag::kTrue ? kCFBooleanTrue : kCFBooleanFalse));
        return true;
      case Tag::kData:
        return empty ? Fail("an empty <data>") : Data(value);
      case Tag::kDate:
        return empty ? Fail("an empty <date>") : Date(value);
      case Tag::kReal:
        return empty ? Fail("an empty <real>") : Real(value);
      case Tag::kInteger:
        return empty ? Fail("an empty <integer>") : Integer(value);
      default:
        return Fail("an unknown tag");
    }
  }

  bool OpenContainer(Tag tag, bool empty, Owned<CFTypeRef> *value) {
    if (empty) {
      *value = tag == Tag::kArray
                   ? Owned<CFTypeRef>(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks))
                   : Owned<CFTypeRef>(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks));
      return true;
    }
    if (++containers_ > kMaxPlistDepth) return Fail("too many nested arrays or dictionaries");
    stack_.push_back(Frame{tag, items_.size()});
    return true;
  }

  // The first '<' or '&' from `from`, or the end of the text: an '&' is
  // looked for only before the next '<'. That '<' is kept, so text of many
  // entities before it is searched once, not once per entity.
  size_t MarkupFrom(size_t from) {
    if (from >= text_.size()) return text_.size();
    if (nextTag_ == kUnknown || nextTag_ < from) {
      const void *tag = std::memchr(text_.data() + from, '<', text_.size() - from);
      nextTag_ = tag != nullptr ? size_t(static_cast<const char *>(tag) - text_.data()) : text_.size();
    }
    const void *entity = std::memchr(text_.data() + from, '&', nextTag_ - from);
    return entity != nullptr ? size_t(static_cast<const char *>(entity) - text_.data()) : nextTag_;
  }

  // The text of a string, key or real: characters, CDATA sections and the
  // five named or numeric entities, up to the '<' of the next tag. Text with
  // neither (nearly all) is `out` in place; any other is put together in
  // `scratch`.
  bool Text(std::string *scratch, std::string_view *out) {
    size_t mark = pos_;
    bool joined = false;
    for (;;) {
      pos_ = MarkupFrom(pos_);
      if (pos_ == text_.size()) break;
      if (At(pos_) == '<') {
        if (pos_ + 1 >= text_.size() || At(pos_ + 1) != '!') break;
        scratch->append(text_.substr(mark, pos_ - mark));
        if (!Cdata(scratch)) return false;
      } else {
        scratch->append(text_.substr(mark, pos_ - mark));
        if (!Entity(scratch)) return false;
      }
      joined = true;
      mark = pos_;
    }
    if (!joined) {
      *out = text_.substr(mark, pos_ - mark);
      return true;
    }
    scratch->append(text_.substr(mark, pos_ - mark));
    *out = *scratch;
    return true;
  }

  bool Cdata(std::string *out) {
    constexpr std::string_view kOpen = "<![CDATA[";
    if (Left() < kOpen.size()) return Fail("unexpected end of text");
    if (text_.substr(pos_, kOpen.size()) != kOpen) return Fail("markup inside a value");
    pos_ += kOpen.size();
    const size_t end = text_.find("]]>", pos_);
    if (end == std::string_view::npos) return Fail("unterminated CDATA");
    out->append(text_.substr(pos_, end - pos_));
    pos_ = end + 3;
    return true;
  }

  // At '&': &lt; &gt; &amp; &apos; &quot; &#ddd; &#xhhh; (up to 8 digits).
  bool Entity(std::string *out) {
    ++pos_;
    static constexpr struct {
      std::string_view name;
      char character;
    } kNamed[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    for (const auto &named : kNamed) {
      if (text_.substr(pos_, named.name.size()) == named.name) {
        out->push_back(named.character);
        pos_ += named.name.size();
        return true;
      }
    }
    if (Left() < 4 || At(pos_) != '#') return Fail("an unknown entity");
    ++pos_;
    const bool hex = pos_ < text_.size() && At(pos_) == 'x';
    if (hex) ++pos_;
    uint32_t code = 0;
    for (int used = 1; pos_ < text_.size(); ++used) {
      const char c = At(pos_++);
      if (c == ';') return AppendCodePoint(code, out);
      if (used > 8) return Fail("a character reference too long");
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      if (digit < 0) return Fail("an unexpected character in a character reference");
      code = code * (hex ? 16 : 10) + uint32_t(digit);
    }
    return Fail("unexpected end of text in a character reference");
  }

  bool AppendCodePoint(uint32_t code, std::string *out) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return Fail("a character reference to no character");
    if (code < 0x80) {
      out->push_back(char(code));
    } else if (code < 0x800) {
      out->push_back(char(0xC0 | code >> 6));
      out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out->push_back(char(0xE0 | code >> 12));
      out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(char(0x80 | (code & 0x3F)));
    } else {
      out->push_back(char(0xF0 | code >> 18));
      out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
      out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(char(0x80 | (code & 0x3F)));
    }
    return true;
  }

  // Base64 up to the next '<', which must close the element.
  bool Data(Owned<CFTypeRef> *value) {
    std::vector<UInt8> bytes;
    unsigned padding = 0, digits = 0;
    uint32_t group = 0;
    for (; pos_ < text_.size() && At(pos_) != '<'; ++pos_) {
      const unsigned char c = static_cast<unsigned char>(At(pos_));
      if (c == '=') {
        ++padding;
      } else if (c != ' ' && (c < '\t' || c > '\r')) {
        padding = 0;
      }
      if (c >= kBase64.size()) return Fail("a character that is not base64 in <data>");
      if (kBase64[c] < 0) continue;
      group = group << 6 | unsigned(kBase64[c]);
      if (++digits % 4 != 0) continue;
      bytes.push_back(UInt8(group >> 16));
      if (padding < 2) bytes.push_back(UInt8(group >> 8));
      if (padding < 1) bytes.push_back(UInt8(group));
    }
    *value = Owned<CFTypeRef>(CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size())));
    return CloseTag(Tag::kData);
  }

  bool TwoDigits(int *out) {
    if (Left() <= 2) return false;
    const char high = At(pos_), low = At(pos_ + 1);
    pos_ += 2;
    if (high < '0' || high > '9' || low < '0' || low > '9') return false;
    *out = (high - '0') * 10 + (low - '0');
    return true;
  }

  bool Expect(char c) {
    if (pos_ >= text_.size() || At(pos_) != c) return false;
    ++pos_;
    return true;
  }

  // [-]Y...-MM-DDTHH:MM:SSZ, then the close tag at once.
  bool Date(Owned<CFTypeRef> *value) {
    const bool negative = Expect('-');
    int64_t year = 0;
    while (pos_ < text_.size() && At(pos_) >= '0' && At(pos_) <= '9') {
      // Past the 32-bit year the framework's arithmetic overflows: refused.
      year = year * 10 + (At(pos_++) - '0');
      if (year > INT32_MAX) return Fail("a year out of range in <date>");
    }
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool formed = Expect('-') && TwoDigits(&month) && Expect('-') && TwoDigits(&day) && Expect('T') &&
                        TwoDigits(&hour) && Expect(':') && TwoDigits(&minute) && Expect(':') &&
                        TwoDigits(&second) && Expect('Z');
    if (!formed || !CloseTag(Tag::kDate)) return Fail("could not interpret <date>");
    const int64_t signedYear = negative ? -year : year;
    const double seconds =
        86400.0 * DaysFrom2001(signedYear - 2001, month, day) + 3600.0 * hour + 60.0 * minute + second;
    *value = Owned<CFTypeRef>(CFDateCreate(nullptr, seconds));
    return true;
  }

  bool Real(Owned<CFTypeRef> *value) {
    std::string scratch;
    std::string_view bytes;
    if (!Text(&scratch, &bytes)) return false;
    std::u16string units;
    if (!DecodeBytes(reinterpret_cast<const UInt8 *>(bytes.data()), bytes.size(), kCFStringEncodingUTF8,
                     false, &units))
      return Fail("a <real> that is not UTF-8");
    double number = 0;
    if (!RealOf(units, &number)) return Fail("a misformatted <real>");
    *value = Owned<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberFloat64Type, &number));
    return CloseTag(Tag::kReal);
  }

  // [blanks][sign][blanks] decimal or 0x hexadecimal digits, nothing else
  // before the close tag; within -2^63..2^64-1.
  bool Integer(Owned<CFTypeRef> *value) {
    while (pos_ < text_.size() && IsIntegerBlank(text_, pos_)) ++pos_;
    if (pos_ >= text_.size()) return Fail("unexpected end of text in <integer>");
    if (At(pos_) == '<') return Fail("an empty <integer>");
    bool negative = false;
    if (At(pos_) == '-' || At(pos_) == '+') {
      negative = At(pos_++) == '-';
      while (pos_ < text_.size() && IsIntegerBlank(text_, pos_)) ++pos_;
    }
    bool hex = false, zeros = false;
    if (pos_ < text_.size() && At(pos_) == '0') {
      if (pos_ + 1 < text_.size() && (At(pos_ + 1) == 'x' || At(pos_ + 1) == 'X')) {
        hex = true;
        ++pos_;
      } else {
        zeros = true;
      }
      ++pos_;
    }
    while (pos_ < text_.size() && At(pos_) == '0') {
      zeros = true;
      ++pos_;
    }
    if (pos_ >= text_.size()) return Fail("unexpected end of text in <integer>");
    if (At(pos_) == '<' && !zeros) return Fail("an incomplete <integer>");
    if (At(pos_) == '<') {
      // Nothing but zeros: a 32-bit zero.
      if (!CloseTag(Tag::kInteger)) return false;
      const SInt32 zero = 0;
      *value = Owned<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberSInt32Type, &zero));
      return true;
    }
    const uint64_t base = hex ? 16 : 10;
    uint64_t number = 0;
    while (At(pos_) != '<') {
      const char c = At(pos_);
      uint64_t digit = 0;
      if (c >= '0' && c <= '9')
        digit = uint64_t(c - '0');
      else if (c >= 'a' && c <= 'f')
        digit = uint64_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        digit = uint64_t(c - 'A' + 10);
      else
        return Fail("an unknown character in <integer>");
      if (!hex && digit > 9) return Fail("a hexadecimal digit in a decimal <integer>");
      if (UINT64_MAX / base < number || UINT64_MAX - digit < number * base)
        return Fail("an <integer> too large");
      number = number * base + digit;
      if (negative && number > uint64_t(INT64_MAX) + 1) return Fail("an <integer> too small");
      if (++pos_ >= text_.size()) return Fail("unexpected end of text in <integer>");
    }
    if (!CloseTag(Tag::kInteger)) return false;
    // Above the signed range the framework makes a 128-bit number; its bits are kept here.
    const SInt64 result = SInt64(negative ? 0 - number : number);
    *value = Owned<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberSInt64Type, &result));
    return true;
  }

  std::string_view text_;
  ReadFailure *why_;
  size_t pos_ = 0;
  static constexpr size_t kUnknown = SIZE_MAX;
  size_t nextTag_ = kUnknown;  // the first '<' at or after the last search for one
  unsigned containers_ = 0;    // non-empty arrays and dictionaries opened, minus those closed
  std::vector<Frame> stack_;
  HeldRefs items_;  // the open elements' items, innermost last
};

}  // namespace

CFTypeRef ReadXmlList(std::string_view utf8, ReadFailure *why) {
  UncountedScope quiet;
  return XmlReader(utf8, why).Read();
}

}  // namespace cfstandin::plist
