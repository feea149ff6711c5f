// The check of XML property lists: one pass over the markup, counting open
// arrays and dictionaries, and reading the text of every <integer> and <date>
// the way the framework would, to refuse what libplist would change.
#include <array>
#include <cctype>
#include <limits>

#include "plist_check.h"

namespace cfstandin::bundle {
namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The characters that end a tag's name, as a table: the scan runs once per
// tag of every info file read.
constexpr std::array<bool, 256> kEndsName = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {' ', '\t', '\r', '\n', '>', '/'}) table[c] = true;
  return table;
}();

bool EndsName(char c) { return kEndsName[static_cast<unsigned char>(c)]; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

int DigitValue(char c, unsigned base) {
  const unsigned char u = static_cast<unsigned char>(c);
  int value = -1;
  if (std::isdigit(u))
    value = c - '0';
  else if (base == 16 && std::isxdigit(u))
    value = std::tolower(u) - 'a' + 10;
  return value >= 0 && unsigned(value) < base ? value : -1;
}

// An integer the framework reads and libplist reads the same: an optional
// sign, then decimal digits (no leading zero: libplist would read octal) or
// 0x and hexadecimal digits, within -2^63..2^64-1.
bool IsSoundInteger(std::string_view text) {
  text = Trimmed(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '0') {
    return false;
  }
  if (text.empty()) return false;
  uint64_t value = 0;
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0 || value > (max - uint64_t(digit)) / base) return false;
    value = value * base + uint64_t(digit);
  }
  return !negative || value <= uint64_t(1) << 63;
}

// YYYY-MM-DDTHH:MM:SSZ with fields in range (libplist reads anything else as 1970).
bool IsSoundDate(std::string_view text) {
  text = Trimmed(text);
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool ok =
        kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == kShape[i];
    if (!ok) return false;
  }
  const auto field = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  return field(5) >= 1 && field(5) <= 12 && field(8) >= 1 && field(8) <= 31 && field(11) <= 23 &&
         field(14) <= 59 && field(17) <= 60;
}

class XmlScan {
 public:
  explicit XmlScan(std::string_view text) : text_(text) {}

  bool IsSound() {
    if (text_.find('\0') != std::string_view::npos) return false;
    while ((pos_ = text_.find('<', pos_)) != std::string_view::npos) {
      if (!Markup()) return false;
    }
    return true;
  }

 private:
  bool StartsWith(std::string_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }

  // Moves past `closing`; false when it never comes.
  bool SkipPast(std::string_view closing) {
    const size_t at = text_.find(closing, pos_);
    if (at == std::string_view::npos) return false;
    pos_ = at + closing.size();
    return true;
  }

  // One piece of markup starting at '<'.
  bool Markup() {
    // Most markup is a plain tag: look at the next character before trying
    // the rarer forms one by one.
    const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (next == '!') {
      if (StartsWith("<!--")) return SkipPast("-->");
      if (StartsWith("<![CDATA[")) return SkipPast("]]>");
      return SkipDeclaration();
    }
    if (next == '?') return SkipPast("?>");
    const bool closing = next == '/';
    pos_ += closing ? 2 : 1;
    const size_t nameStart = pos_;
    while (pos_ < text_.size() && !EndsName(text_[pos_])) ++pos_;
    const std::string_view name = text_.substr(nameStart, pos_ - nameStart);
    bool empty = false;
    if (!SkipTagRest(&empty)) return false;
    const bool container = name == "array" || name == "dict";
    if (closing) {
      if (container && depth_ > 0) --depth_;
      return true;
    }
    if (empty) return true;
    if (container) return ++depth_ <= kMaxPlistDepth;
    if (name == "integer") return IsSoundInteger(Content());
    if (name == "date") return IsSoundDate(Content());
    return true;
  }

  // The rest of a tag up to its '>', quoted attribute values included.
  bool SkipTagRest(bool *empty) {
    char quote = 0;
    for (; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        *empty = pos_ > 0 && text_[pos_ - 1] == '/';
        ++pos_;
        return true;
      }
    }
    return false;
  }

  // <!DOCTYPE ...>, with an internal subset in [ ] when it has one.
  bool SkipDeclaration() {
    const size_t close = text_.find('>', pos_);
    const size_t bracket = text_.find('[', pos_);
    if (bracket != std::string_view::npos && bracket < close) {
      pos_ = bracket;
      return SkipPast("]") && SkipPast(">");
    }
    return SkipPast(">");
  }

  // The text of an element up to the next markup.
  std::string_view Content() const {
    const size_t end = text_.find('<', pos_);
    return text_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
  }

  std::string_view text_;
  size_t pos_ = 0;
  unsigned depth_ = 0;
};

}  // namespace

bool IsSoundXmlList(std::string_view bytes) { return XmlScan(bytes).IsSound(); }

}  // namespace cfstandin::bundle
