// Reading the hand-written notes: a line-by-line walk over '@' sections.
#include "reference_notes.h"

#include <sstream>

namespace kqzhost {
namespace {

// Text of blanks alone gives an empty string. '\r' counts as a blank, so CRLF line ends are
// trimmed too.
std::string Trim(const std::string &text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// The word after the directive, and the rest of its line.
void SplitDirective(const std::string &line, std::string &word, std::string &rest) {
  // "@group Reading values" gives the word "group" and the rest "Reading values"; "@intro" has no
  // blank and gives an empty rest.
  const auto space = line.find(' ');
  word = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
  rest = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
}

std::vector<std::string> Cells(const std::string &line) {
  std::vector<std::string> cells;
  // Without a '|', npos + 1 wraps to 0, the loop finds no bar and no cells result. Text after the
  // last bar is dropped, so "| a | b | c" gives two cells.
  size_t start = line.find('|') + 1;
  while (start < line.size()) {
    const size_t bar = line.find('|', start);
    if (bar == std::string::npos) break;
    cells.push_back(Trim(line.substr(start, bar - start)));
    start = bar + 1;
  }
  return cells;
}

// The rows of the answers table, after its header and rule; the error, or empty.
std::string ReadAnswers(const std::string &text, std::vector<AnswerRow> &rows) {
  std::istringstream lines(text);
  int row = 0;
  for (std::string line; std::getline(lines, line);) {
    if (Trim(line).empty()) continue;
    const std::vector<std::string> cells = Cells(line);
    if (Trim(line)[0] != '|' || cells.size() != 3) return "answers: not a row of three cells: " + line;
    // The test above comes first, so the header and the rule need three cells as well.
    if (row++ < 2) continue;  // the header and its rule
    const std::string call = PlainCell(cells[0]);
    // "Foo(1)" gives Foo; a call without a parenthesis is taken whole, as find then returns npos.
    const std::string member = Trim(call.substr(0, call.find('(')));
    if (member.empty()) return "answers: a row without a call: " + line;
    rows.push_back(AnswerRow{cells[0], cells[1], cells[2], member});
  }
  return {};
}

class NotesReader {
 public:
  NotesOutcome Read(const std::string &text) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      if (!line.empty() && line[0] == '@') {
        // Must precede Open: it stores the text of the section that ends here, and Open may grow
        // the vector that target_ points into, which would leave the pointer dangling.
        Close();
        if (!Open(line)) {
          out_.error = "notes line " + std::to_string(number) + ": " + out_.error;
          return out_;
        }
        continue;
      }
      if (target_ == nullptr) {
        if (!Trim(line).empty()) {
          out_.error = "notes line " + std::to_string(number) + ": text outside a section";
          return out_;
        }
        continue;
      }
      buffer_ += line + '\n';
    }
    // No directive follows the last section, so its text is stored here. ReadAnswers needs this,
    // as answers_ is filled only by Close.
    Close();
    if (out_.error.empty()) out_.error = ReadAnswers(answers_, out_.notes.answers);
    return out_;
  }

 private:
  bool Open(const std::string &line) {
    std::string word, rest;
    SplitDirective(line, word, rest);
    ReferenceNotes &notes = out_.notes;
    // The latest group, to which @member and @example belong; null before the first @group, which
    // makes both misplaced.
    NoteGroup *group = notes.groups.empty() ? nullptr : &notes.groups.back();
    if (word == "intro") {
      target_ = &notes.intro;
    } else if (word == "older") {
      target_ = &notes.older;
    } else if (word == "siblings") {
      target_ = &notes.siblings;
    } else if (word == "answers") {
      target_ = &answers_;
    } else if (word == "allow") {
      // Leaves target_ null, so text on the lines below @allow is an error; the words belong on
      // its own line.
      std::istringstream words(rest);
      for (std::string w; words >> w;) notes.allowed.insert(w);
    } else if (word == "group" && !rest.empty()) {
      notes.groups.push_back(NoteGroup{rest, {}, {}, {}});
      // Taken after push_back, which may have moved the groups.
      target_ = &notes.groups.back().text;
    } else if (word == "member" && !rest.empty() && group != nullptr) {
      group->members.push_back(MemberNote{rest, {}});
      target_ = &group->members.back().text;
    } else if (word == "example" && group != nullptr) {
      target_ = &group->example;
    } else {
      out_.error = "unknown or misplaced section: " + line;
      return false;
    }
    return true;
  }

  void Close() {
    // Assigns rather than appends, so a section opened twice keeps its last text.
    if (target_ != nullptr) *target_ = Trim(buffer_);
    target_ = nullptr;
    buffer_.clear();
  }

  NotesOutcome out_;
  // Points into out_ or at answers_; null between sections, when only blank lines are accepted.
  std::string *target_ = nullptr;
  std::string buffer_;
  std::string answers_;
};

}  // namespace

std::string PlainCell(const std::string &markdown) {
  std::string out;
  for (const char c : markdown) {
    if (c != '`') out += c;
  }
  return out;
}

NotesOutcome ParseReferenceNotes(const std::string &text) { return NotesReader().Read(text); }

}  // namespace kqzhost
