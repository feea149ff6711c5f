// The hand-written part of the host programmer's reference: prose, one note per
// registered member and one example per group, read from a text whose lines
// starting with '@' open its sections (docs/reference/notes.md).
#ifndef KQZ_HOST_REFERENCE_NOTES_H
#define KQZ_HOST_REFERENCE_NOTES_H

#include <set>
#include <string>
#include <vector>

namespace kqzhost {

struct MemberNote {
  std::string name;  // the member's name as registered ("LocalizedString")
  std::string text;
};

struct NoteGroup {
  std::string title;
  std::string text;
  std::vector<MemberNote> members;
  std::string example;
};

// One row of the table of what host code sees: a call as host code writes it,
// the situation it is made in, and the answer. The reference prints each row
// under its member, and a test makes every call through the loaded plug-in.
struct AnswerRow {
  std::string call;       // markdown, e.g. `LocalizedString(Nil)`
  std::string situation;  // markdown
  std::string sees;       // markdown, e.g. `CFStringKQZ ""`
  std::string member;     // the member the call names ("LocalizedString")
};

// A cell without its code marks: "`a` b" -> "a b".
std::string PlainCell(const std::string &markdown);

struct ReferenceNotes {
  std::string intro;
  std::vector<NoteGroup> groups;
  std::string older;     // beside the generated list of what differs on the other host
  std::string siblings;  // what the examples take from the sibling plug-ins
  // Words the examples may use after a '.' besides the registered members:
  // the host language's own and the sibling members `siblings` lists.
  std::set<std::string> allowed;
  std::vector<AnswerRow> answers;  // "@answers": a table of call | situation | host code sees
};

struct NotesOutcome {
  ReferenceNotes notes;
  std::string error;  // empty when the text was sound
};

// Sections: "@intro", "@group TITLE", "@member NAME", "@example", "@older",
// "@siblings", "@answers" (a markdown table, header row first) and
// "@allow WORD..." (one line). A member, an example and the
// group's own text belong to the last "@group".
NotesOutcome ParseReferenceNotes(const std::string &text);

// The notes built into the tool.
const char *BuiltInReferenceNotes();

}  // namespace kqzhost

#endif
