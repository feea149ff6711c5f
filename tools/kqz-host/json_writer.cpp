// JSON output of the JSON-shaped value.
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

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
  for (size_t i = 0; i < value.members.size(); ++i) {
    if (i > 0) out += pretty ? "," : ", ";
    Newline(out, indent + 1, pretty);
    out += JsonQuote(value.members[i].first);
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
  for (char c : text) AppendEscaped(out, c);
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
