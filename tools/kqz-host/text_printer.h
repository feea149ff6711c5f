// The human-readable output: aligned "label  answer" lines, one answer a line,
// in blocks under headings; nil shown as nil.
#ifndef KQZ_HOST_TEXT_PRINTER_H
#define KQZ_HOST_TEXT_PRINTER_H

#include <string>
#include <vector>

#include "value.h"

namespace kqzhost {

class TextReport {
 public:
  // Starts a block: a line of its own; the rows after it are indented.
  void Heading(std::string text);
  void Row(std::string label, std::string answer);
  void Row(std::string label, const Value &answer);
  // Every block's answers start in one column, two columns past its widest
  // label. Labels and headings are escaped as values are (control bytes as
  // \n, \u001b, ...; bytes that are no UTF-8 as U+FFFD).
  std::string Render() const;

 private:
  struct Line {
    bool heading;
    std::string label;
    std::string answer;
  };
  std::vector<Line> lines_;
};

// The columns a terminal gives well-formed UTF-8 text: two for East Asian
// wide characters and emoji, none for combining marks.
size_t DisplayWidth(const std::string &text);

// One line for a value: nil, true/false, numbers as JSON writes them, strings
// quoted with JSON escapes (so "" and a zero byte stay visible), arrays and
// dictionaries as one-line JSON.
std::string TextOf(const Value &value);

}  // namespace kqzhost

#endif
