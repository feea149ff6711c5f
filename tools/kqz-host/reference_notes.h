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

struct ReferenceNotes {
  std::string intro;
  std::vector<NoteGroup> groups;
  std::string older;     // beside the generated list of what differs on the other host
  std::string siblings;  // what the examples take from the sibling plug-ins
  // Words the examples may use after a '.' besides the registered members:
  // the host language's own and the sibling members `siblings` lists.
  std::set<std::string> allowed;
};

struct NotesOutcome {
  ReferenceNotes notes;
  std::string error;  // empty when the text was sound
};

// Sections: "@intro", "@group TITLE", "@member NAME", "@example", "@older",
// "@siblings", and "@allow WORD..." (one line). A member, an example and the
// group's own text belong to the last "@group".
NotesOutcome ParseReferenceNotes(const std::string &text);

// The notes built into the tool.
const char *BuiltInReferenceNotes();

}  // namespace kqzhost

#endif
