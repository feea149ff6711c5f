// JSON output of the JSON-shaped value.
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace kqzhost {
namespace {

struct Escape {
  char byte;
  const char *text;
};
constexpr Escape kEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                               {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};

void AppendEscaped(std::string &out, char c) {
  for (const auto &escape : kEscapes) {
    if (escape.byte == c) {
      out += escape.text;
      return;
    }
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7f) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
    out += buffer;
    return;
  }
  out += c;
}

// The length of the well-formed UTF-8 sequence at `p` (Unicode's table of
// well-formed byte sequences: no overlong forms, no surrogates, nothing past
// U+10FFFF), or 0 when the bytes there are not one.
size_t WellFormedLength(const unsigned char *p, size_t left) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

void Write(std::string &out, const Value &value, int indent, bool pretty);

void Newline(std::string &out, int indent, bool pretty) {
  if (!pretty) return;
  out += '\n';
  out.append(static_cast<size_t>(indent) * 2, ' ');
}

void WriteArray(std::string &out, const Value &value, int indent, bool pretty) {
  if (value.items.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  for (size_t i = 0; i < value.items.size(); ++i) {
    if (i > 0) out += pretty ? "," : ", ";
    Newline(out, indent + 1, pretty);
    Write(out, value.items[i], indent + 1, pretty);
  }
  Newline(out, indent, pretty);
  out += ']';
}

void WriteObject(std::string &out, const Value &value, int indent, bool pretty) {
  if (value.members.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  // Names that differ only in bytes that are no UTF-8 are equal once written;
  // a numbered suffix keeps them apart, so no reader merges two members.
  std::unordered_set<std::string> written;
  for (size_t i = 0; i < value.members.size(); ++i) {
    if (i > 0) out += pretty ? "," : ", ";
    Newline(out, indent + 1, pretty);
    const std::string &name = value.members[i].first;
    std::string quoted = JsonQuote(name);
    for (int n = 2; !written.insert(quoted).second; ++n) quoted = JsonQuote(name + " #" + std::to_string(n));
    out += quoted;
    out += ": ";
    Write(out, value.members[i].second, indent + 1, pretty);
  }
  Newline(out, indent, pretty);
  out += '}';
}

void Write(std::string &out, const Value &value, int indent, bool pretty) {
  switch (value.kind) {
    case Value::Kind::kNull:
      out += "null";
      return;
    case Value::Kind::kBool:
      out += value.boolean ? "true" : "false";
      return;
    case Value::Kind::kInteger:
      out += std::to_string(value.integer);
      return;
    case Value::Kind::kReal:
      out += FormatReal(value.real);
      return;
    case Value::Kind::kString:
      out += JsonQuote(value.text);
      return;
    case Value::Kind::kArray:
      WriteArray(out, value, indent, pretty);
      return;
    case Value::Kind::kObject:
      WriteObject(out, value, indent, pretty);
      return;
  }
}

}  // namespace

std::string JsonQuote(const std::string &text) {
  std::string out = "\"";
  const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t length = WellFormedLength(bytes + i, text.size() - i);
    if (length == 0) {
      out += kReplacement;  // a byte that is no UTF-8: JSON text must be UTF-8
      ++i;
    } else if (length == 1) {
      AppendEscaped(out, text[i++]);
    } else if (length == 2 && bytes[i] == 0xC2 && bytes[i + 1] < 0xA0) {
      // U+0080-U+009F: C1 controls, which a terminal may take as escapes (U+009B is CSI).
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", bytes[i + 1]);
      out += buffer;
      i += 2;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  out += '"';
  return out;
}

std::string FormatReal(double number) {
  if (!std::isfinite(number)) return "null";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string WriteJson(const Value &value) {
  std::string out;
  Write(out, value, 0, true);
  out += '\n';
  return out;
}

std::string WriteJsonLine(const Value &value) {
  std::string out;
  Write(out, value, 0, false);
  return out;
}

}  // namespace kqzhost
