// Recursive-descent JSON reader (RFC 8259), strict: no trailing commas, no
// comments, escapes decoded to UTF-8 (surrogate pairs joined).
#include "json.h"

#include <cstdlib>
#include <stdexcept>

namespace testjson {
namespace {

class Reader {
 public:
  explicit Reader(const std::string &text) : text_(text) {}

  Json Document() {
    Json value = ReadValue();
    SkipSpace();
    if (pos_ != text_.size()) Fail("trailing text");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string &what) const {
    throw std::runtime_error(what + " at offset " + std::to_string(pos_));
  }

  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  char Peek() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("unexpected end");
    return text_[pos_];
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  void ExpectWord(const char *word) {
    for (const char *p = word; *p != '\0'; ++p, ++pos_) {
      if (pos_ >= text_.size() || text_[pos_] != *p) Fail(std::string("expected ") + word);
    }
  }

  Json ReadValue() {
    Json value;
    switch (Peek()) {
      case '{':
        return ReadObject();
      case '[':
        return ReadArray();
      case '"':
        value.kind = Json::Kind::kString;
        value.text = ReadString();
        return value;
      case 't':
        ExpectWord("true");
        value.kind = Json::Kind::kBool;
        value.boolean = true;
        return value;
      case 'f':
        ExpectWord("false");
        value.kind = Json::Kind::kBool;
        return value;
      case 'n':
        ExpectWord("null");
        return value;
      default:
        return ReadNumber();
    }
  }

  Json ReadObject() {
    Json value;
    value.kind = Json::Kind::kObject;
    Expect('{');
    if (Peek() == '}') {
      ++pos_;
      return value;
    }
    for (;;) {
      if (Peek() != '"') Fail("expected a key");
      std::string key = ReadString();
      Expect(':');
      value.members.emplace_back(std::move(key), ReadValue());
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect('}');
      return value;
    }
  }

  Json ReadArray() {
    Json value;
    value.kind = Json::Kind::kArray;
    Expect('[');
    if (Peek() == ']') {
      ++pos_;
      return value;
    }
    for (;;) {
      value.items.push_back(ReadValue());
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect(']');
      return value;
    }
  }

  Json ReadNumber() {
    const size_t start = pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ == from) Fail("expected a digit");
    };
    if (text_[pos_] == '-') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else {
      digits();
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      digits();
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      digits();
    }
    Json value;
    value.kind = Json::Kind::kNumber;
    value.numberText = text_.substr(start, pos_ - start);
    value.number = std::strtod(value.numberText.c_str(), nullptr);
    return value;
  }

  unsigned ReadHex4() {
    if (pos_ + 4 > text_.size()) Fail("short \\u escape");
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        Fail("bad hex digit");
      }
    }
    return code;
  }

  static void AppendUTF8(std::string &out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // JSON text is UTF-8 (RFC 8259, section 8.1): one well-formed sequence, or a failure.
  void ReadUTF8Sequence(std::string &out) {
    const auto lead = static_cast<unsigned char>(text_[pos_]);
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : low;
      high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : low;
      high = lead == 0xF4 ? 0x8F : high;
    } else {
      Fail("byte that is not UTF-8");
    }
    if (pos_ + length > text_.size()) Fail("UTF-8 sequence cut short");
    for (size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(text_[pos_ + i]);
      if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) Fail("ill-formed UTF-8");
    }
    out.append(text_, pos_, length);
    pos_ += length;
  }

  std::string ReadString() {
    Expect('"');
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) Fail("raw control byte in string");
      if (static_cast<unsigned char>(c) >= 0x80) {
        --pos_;
        ReadUTF8Sequence(out);
        continue;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = ReadHex4();
          if (code >= 0xD800 && code < 0xDC00 && text_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            const unsigned low = ReadHex4();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUTF8(out, code);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  const std::string &text_;
  size_t pos_ = 0;
};

const Json &NullJson() {
  static const Json null;
  return null;
}

}  // namespace

const Json &Json::operator[](const std::string &key) const {
  for (const auto &member : members) {
    if (member.first == key) return member.second;
  }
  return NullJson();
}

const Json &Json::operator[](size_t index) const { return index < items.size() ? items[index] : NullJson(); }

bool Json::Has(const std::string &key) const {
  for (const auto &member : members) {
    if (member.first == key) return true;
  }
  return false;
}

ParseOutcome Parse(const std::string &text) {
  ParseOutcome outcome;
  try {
    outcome.value = Reader(text).Document();
    outcome.ok = true;
  } catch (const std::exception &e) {
    outcome.error = e.what();
  }
  return outcome;
}

}  // namespace testjson
