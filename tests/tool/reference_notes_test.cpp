// The reference writer: notes and registrations must match one to one, and the
// examples may use only what the reference lists; the old-host section lists
// exactly what differs.
#include "reference_notes.h"

#include <gtest/gtest.h>

#include "reference_command.h"

namespace kqzhost {
namespace {

// Checks the reference writer against two small made-up hosts and one notes text that fits them.
// Host builds the registrations, and Write parses the notes and passes them on with the module
// host as the one described and the old host as the one compared. The tests then look for exact
// pieces of the Markdown. The fault tests change the notes in one place and expect one exact
// error, while the syntax tests give malformed text to the parser alone.
hostsim::MethodCopy Method(const std::string &declaration) {
  hostsim::MethodCopy method;
  method.declaration = declaration;
  method.parsed = hostsim::ParseDeclaration(declaration);
  return method;
}

// A class with an instance and a shared method; the global function arrives in
// a module with a property on the module host, on its own on the other.
ReferenceHost Host(bool modules) {
  ReferenceHost host;
  // The version reaches the Markdown, as in "Not registered on a host of version 2012.0".
  host.version = modules ? "2021.0" : "2012.0";
  hostsim::Registration cls;
  cls.kind = hostsim::RegistrationKind::Class;
  cls.cls.name = "ThingKQZ";
  cls.cls.superName = "CFObjectKQZ";
  cls.cls.methods = {Method("Size as Integer"), Method("Label(key as CFStringKQZ) as CFStringKQZ")};
  cls.cls.sharedMethods = {Method("Main as ThingKQZ")};
  host.registrations.push_back(cls);
  hostsim::Registration global;
  if (modules) {
    global.kind = hostsim::RegistrationKind::Module;
    global.module.name = "ThingGlobalsKQZ";
    global.module.methods = {Method("MakeThingKQZ(url as CFURLKQZ) as ThingKQZ")};
    // The property exists only on the module host, so Debugging is the member that the old host
    // lacks.
    hostsim::PropertyCopy property;
    property.name = "Debugging";
    property.type = "Boolean";
    global.module.properties = {property};
  } else {
    global.kind = hostsim::RegistrationKind::Method;
    global.method = Method("MakeThingKQZ(url as CFURLKQZ) as ThingKQZ");
  }
  host.registrations.push_back(global);
  return host;
}

// The fault cases replace the first match in this text, so an edit here can shift what they hit.
// Hidden and Nowhere are unknown members placed in a comment and a string literal, where they must
// not count as used. Count is also unknown, but real code uses it, and the allow line admits it.
const std::string kNotes = R"(@intro
# Things
@group Making
@member MakeThingKQZ
Makes a thing.
@member Main
The main thing.
@example
```xojo
Var t As ThingKQZ = MakeThingKQZ(Nil)  // "t.Hidden" in a comment is not code
Var s As String = "x.Nowhere"
```
@group Asking
@member Size
Its size.
@member Label
Its label.
@member Debugging
The switch.
@example
```xojo
Var n As Integer = ThingKQZ.Main.Size + Sibling.Count
```
@allow Count
@answers
| call | situation | host code sees |
|---|---|---|
| `Size` | a thing | `3` |
| `Label("k")` | a thing without labels | `Nil` |
)";

ReferenceOutcome Write(const std::string &notesText) {
  const NotesOutcome notes = ParseReferenceNotes(notesText);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
  // return an outcome.
  EXPECT_EQ(notes.error, "");
  return WriteReference(notes.notes, Host(true), Host(false));
}

TEST(Reference, ListsEveryDeclarationAndWhatDiffersOnTheOtherHost) {
  const ReferenceOutcome out = Write(kNotes);
  ASSERT_EQ(out.error, "");
  const std::string &md = out.markdown;
  // Several pieces span a heading or label, the fenced declaration and the blank lines between, so
  // a change of layout fails here as well as wrong content.
  for (const char *part :
       {"### `Size`\n\nInstance method of `ThingKQZ`:\n\n```\nSize as Integer\n```\n\nIts size.",
        "Shared method of `ThingKQZ`:\n\n```\nMain as ThingKQZ\n```",
        "Method of module `ThingGlobalsKQZ`:\n\n```\nMakeThingKQZ(url as CFURLKQZ) as ThingKQZ\n```",
        "Shared property of module `ThingGlobalsKQZ`:\n\n```\nDebugging as Boolean\n```",
        "- `Debugging`: not registered.\n",
        "- `MakeThingKQZ`: Global method: `MakeThingKQZ(url as CFURLKQZ) as ThingKQZ`.\n",
        "- [Asking](#asking)\n"}) {
    EXPECT_NE(md.find(part), std::string::npos) << part << "\n---\n" << md;
  }
  // Members the same on both hosts are not listed as differing.
  EXPECT_EQ(md.find("- `Size`"), std::string::npos) << md;
}

// Written at the old host, the module-only member is still described.
TEST(Reference, MemberOnlyTheOtherHostHasIsNotedAsSuch) {
  const NotesOutcome notes = ParseReferenceNotes(kNotes);
  // The hosts are swapped: the old one is described and the module host is the comparison, so
  // Debugging is missing from the main side.
  const ReferenceOutcome out = WriteReference(notes.notes, Host(false), Host(true));
  ASSERT_EQ(out.error, "");
  EXPECT_NE(out.markdown.find("### `Debugging`\n\nNot registered on a host of version 2012.0"),
            std::string::npos)
      << out.markdown;
  EXPECT_NE(out.markdown.find("- `Debugging` (not registered above): Shared property of module"),
            std::string::npos)
      << out.markdown;
}

struct FaultCase {
  std::string from;  // replaced in the notes ...
  std::string to;    // ... by this
  std::string error;
};

class ReferenceFault : public testing::TestWithParam<FaultCase> {};

TEST_P(ReferenceFault, IsRefused) {
  std::string notes = kNotes;
  const auto at = notes.find(GetParam().from);
  // An absent text would give npos, and replace would then throw. The check also names a case that
  // no longer matches kNotes.
  ASSERT_NE(at, std::string::npos) << GetParam().from;
  notes.replace(at, GetParam().from.size(), GetParam().to);
  const ReferenceOutcome out = Write(notes);
  EXPECT_EQ(out.error, GetParam().error);
  // A refused reference yields no partial text.
  EXPECT_EQ(out.markdown, "");
}

// Some edits break more than one rule, and the expected error also fixes which one is reported.
// Turning the Debugging note into a second Size note leaves Debugging without a note, yet the
// duplicate is named. Removing the example line leaves the code fence inside the Debugging note,
// so the group has no example.
INSTANTIATE_TEST_SUITE_P(
    Notes, ReferenceFault,
    testing::Values(
        FaultCase{"@member Size\nIts size.\n", "", "no note for Size, which the plug-in registers"},
        FaultCase{"@member Label", "@member Lable", "a note for Lable, which the plug-in does not register"},
        FaultCase{"@member Debugging", "@member Size", "two notes for Size"},
        FaultCase{"Main.Size", "Main.Length",
                  "the example of \"Asking\" uses Length, which the reference does not list"},
        FaultCase{"As ThingKQZ", "As OtherKQZ",
                  "the example of \"Making\" uses OtherKQZ, which the reference does not list"},
        FaultCase{"@allow Count", "",
                  "the example of \"Asking\" uses Count, which the reference does not list"},
        FaultCase{"@example\n```xojo\nVar n", "```xojo\nVar n", "group \"Asking\" has no example"},
        FaultCase{"| `Size` |", "| `Sighs` |", "an answer for Sighs, which has no note: `Sighs`"}));

// Each member's rows of the answers table follow its note, as a table.
TEST(Reference, PrintsTheAnswersUnderTheirMember) {
  const ReferenceOutcome out = Write(kNotes);
  ASSERT_EQ(out.error, "");
  EXPECT_NE(out.markdown.find("Its label.\n\nWhat host code sees:\n\n| call | situation | host code sees |\n"
                              "|---|---|---|\n| `Label(\"k\")` | a thing without labels | `Nil` |\n\n"),
            std::string::npos)
      << out.markdown;
  EXPECT_NE(out.markdown.find("Its size.\n\nWhat host code sees:"), std::string::npos);
  // Debugging has no row in the answers table, so its note gets no table heading.
  EXPECT_EQ(out.markdown.find("The switch.\n\nWhat host code sees:"), std::string::npos);
}

TEST(Reference, AnswersRowsNameTheirMember) {
  const NotesOutcome notes = ParseReferenceNotes(kNotes);
  ASSERT_EQ(notes.error, "");
  ASSERT_EQ(notes.notes.answers.size(), 2u);
  EXPECT_EQ(notes.notes.answers[1].member, "Label");
  // The call cell keeps its backticks and arguments, while member is the bare name taken from it.
  EXPECT_EQ(notes.notes.answers[1].call, "`Label(\"k\")`");
  EXPECT_EQ(notes.notes.answers[1].situation, "a thing without labels");
  EXPECT_EQ(notes.notes.answers[1].sees, "`Nil`");
}

struct NotesFault {
  std::string text;
  std::string error;
};

class NotesSyntax : public testing::TestWithParam<NotesFault> {};

TEST_P(NotesSyntax, IsRefusedWithTheLine) {
  EXPECT_EQ(ParseReferenceNotes(GetParam().text).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NotesSyntax,
    testing::Values(
        NotesFault{"stray text\n", "notes line 1: text outside a section"},
        NotesFault{"@intro\nx\n@member A\n", "notes line 3: unknown or misplaced section: @member A"},
        NotesFault{"@intro\n@example\n", "notes line 2: unknown or misplaced section: @example"},
        NotesFault{"@group\n", "notes line 1: unknown or misplaced section: @group"},
        NotesFault{"@intro\n@chapter X\n", "notes line 2: unknown or misplaced section: @chapter X"},
        NotesFault{"@answers\n| a | b | c |\n|---|---|---|\n| `X` | two |\n",
                   "answers: not a row of three cells: | `X` | two |"}));

// The notes built into the tool are sound on their own.
TEST(Reference, BuiltInNotesParse) {
  // Needs no host: this covers the syntax, not the match between notes and registrations.
  const NotesOutcome notes = ParseReferenceNotes(BuiltInReferenceNotes());
  EXPECT_EQ(notes.error, "");
  EXPECT_FALSE(notes.notes.groups.empty());
}

}  // namespace
}  // namespace kqzhost
