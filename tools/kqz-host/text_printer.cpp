// Layout of the human-readable output.
#include "text_printer.h"

#include <algorithm>

#include "json_writer.h"

namespace kqzhost {

void TextReport::Heading(std::string text) { lines_.push_back({true, std::move(text), {}}); }

void TextReport::Row(std::string label, std::string answer) {
  lines_.push_back({false, std::move(label), std::move(answer)});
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
    while (end < lines_.size() && !lines_[end].heading) {
      width = std::max(width, lines_[end].label.size());
      ++end;
    }
    for (size_t i = begin; i < end; ++i) {
      const Line &line = lines_[i];
      std::string text = (underHeading ? "  " : "") + line.label;
      text.append(width - line.label.size() + 2, ' ');
      text += line.answer;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      out += text + '\n';
    }
    begin = end;
  }
  return out;
}

std::string TextOf(const Value &value) {
  if (value.IsNull()) return "nil";
  return WriteJsonLine(value);
}

}  // namespace kqzhost
