// Layout of the human-readable output.
#include "text_printer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "json_writer.h"

namespace kqzhost {

namespace {

// Lays out label and answer rows in blocks, aligned by terminal columns rather than bytes.
// Headings and labels are escaped as they are added and kept in call order. Render then takes one
// block at a time, first measuring its labels and then padding them. Widths come from decoding
// each code point and looking it up in the range tables.
uint32_t CodePointAt(const std::string &text, size_t &i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The shift leaves the lead byte's payload bits: for E2 82 AC the length is 3, the mask 0x0F,
  // and the result 0x20AC.
  uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
  // The size check keeps a sequence cut off at the end of the text from reading past it.
  for (size_t k = 1; k < length && i + k < text.size(); ++k) {
    c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  i += length;
  return c;
}

struct Range {
  uint32_t first;
  uint32_t last;
};

// Marks drawn over the character before them, and invisible format characters.
constexpr Range kZeroWidth[] = {{0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
                                {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}};
// East Asian wide and full-width characters and emoji: two columns.
constexpr Range kDoubleWidth[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};

bool In(const Range *begin, const Range *end, uint32_t c) {
  return std::any_of(begin, end, [c](const Range &r) { return c >= r.first && c <= r.last; });
}

// Labels come from bundles too (dictionary keys): escaped as values are, so
// no control byte reaches the terminal and no key can forge a row.
std::string EscapedLabel(const std::string &label) {
  // JsonQuote wraps its result in quotes; only the escaped text between them is wanted.
  const std::string quoted = JsonQuote(label);
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

size_t DisplayWidth(const std::string &text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const uint32_t c = CodePointAt(text, i);
    // Tested first, so a mark adds nothing: "e" followed by U+0301 measures 1.
    if (In(std::begin(kZeroWidth), std::end(kZeroWidth), c)) continue;
    width += In(std::begin(kDoubleWidth), std::end(kDoubleWidth), c) ? 2 : 1;
  }
  return width;
}

void TextReport::Heading(std::string text) { lines_.push_back({true, EscapedLabel(text), {}}); }

void TextReport::Row(std::string label, std::string answer) {
  lines_.push_back({false, EscapedLabel(label), std::move(answer)});
}

void TextReport::Row(std::string label, const Value &answer) { Row(std::move(label), TextOf(answer)); }

std::string TextReport::Render() const {
  std::string out;
  size_t begin = 0;
  while (begin < lines_.size()) {
    bool underHeading = lines_[begin].heading;
    if (underHeading) {
      out += lines_[begin].label + '\n';
      ++begin;
    }
    size_t end = begin;
    size_t width = 0;
    // Stops at the next heading. A heading without rows gives an empty range, and the loop still
    // advances because the heading was consumed above.
    while (end < lines_.size() && !lines_[end].heading) {
      width = std::max(width, DisplayWidth(lines_[end].label));
      ++end;
    }
    for (size_t i = begin; i < end; ++i) {
      const Line &line = lines_[i];
      std::string text = (underHeading ? "  " : "") + line.label;
      // Cannot go below two, as width is the block's maximum: with a widest label of 6, a label of
      // 2 gets 6 spaces.
      text.append(width - DisplayWidth(line.label) + 2, ' ');
      text += line.answer;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      out += text + '\n';
    }
    begin = end;
  }
  return out;
}

std::string TextOf(const Value &value) {
  // Only a null at the top becomes nil; nested ones are left to WriteJsonLine.
  if (value.IsNull()) return "nil";
  return WriteJsonLine(value);
}

}  // namespace kqzhost
