// The reference: every member the host received, by the groups of the notes,
// each with its declarations as received and its note; then what differs on a
// host of the other kind. The notes and the registrations must match one to
// one, and the examples may use only what the reference lists.
#include "reference_command.h"

#include <hostsim/host.h>

#include <cctype>
#include <map>
#include <set>

#include "exit_codes.h"
#include "plugin_host.h"

namespace kqzhost {
namespace {

// Where a member reached the host, and its declarations there.
struct Place {
  // Text such as "Global method", printed as it stands. Members::Add also matches on it, to gather
  // the overloads of one name in one Place.
  std::string where;
  std::vector<std::string> declarations;
  // Declarations compare in order, so WriteOlder reports a member whose overloads arrive in
  // another order as different, even when the set is the same.
  bool operator==(const Place &o) const { return where == o.where && declarations == o.declarations; }
};

// Every member by name, in arrival order, and the type names the declarations use.
struct Members {
  // The map below sorts by name, so this list keeps the order of arrival. Add fills both together:
  // each name here has an entry in places, which is why the at() calls in WriteOlder find one.
  std::vector<std::string> order;
  std::map<std::string, std::vector<Place>> places;
  std::set<std::string> typeNames;

  // A known `where` gets one more declaration in its Place; a new one opens another Place. Two
  // global overloads of Foo thus give one Place with two declarations, and a Foo in a class adds a
  // second Place.
  void Add(const std::string &name, const std::string &where, const std::string &declaration) {
    auto &list = places[name];
    // operator[] has just made an empty list for an unseen name, so an empty list means a first
    // arrival and the name enters the order once.
    if (list.empty()) order.push_back(name);
    for (auto &place : list) {
      if (place.where == where) {
        place.declarations.push_back(declaration);
        return;
      }
    }
    list.push_back(Place{where, {declaration}});
  }
  bool Has(const std::string &name) const { return places.count(name) != 0; }
};

std::string Code(const std::string &text) { return "`" + text + "`"; }

// Falls back to the raw text when the declaration did not parse: "Foo(a as Integer)" is cut at the
// parenthesis to "Foo". Text with neither blank nor parenthesis is taken whole, since substr
// accepts npos as a length.
std::string NameOf(const hostsim::MethodCopy &method) {
  if (method.parsed.ok) return method.parsed.declaration.name;
  return method.declaration.substr(0, method.declaration.find_first_of(" ("));
}

void AddMethods(Members &members, const std::vector<hostsim::MethodCopy> &methods, const std::string &where) {
  for (const auto &method : methods) {
    members.Add(NameOf(method), where, method.declaration);
    // A method that did not parse is still listed and still needs a note; it merely has no
    // parameter or result types to offer.
    if (!method.parsed.ok) continue;
    const hostsim::Declaration &d = method.parsed.declaration;
    for (const auto &parameter : d.parameters) members.typeNames.insert(parameter.type);
    members.typeNames.insert(d.resultType);
  }
}

void AddProperties(Members &members, const std::vector<hostsim::PropertyCopy> &properties,
                   const std::string &where) {
  for (const auto &property : properties) {
    // Composed from the parts, for example "Count as Integer  [attribute Hidden]". Attributes are
    // in the text, so a property whose attributes differ between the two hosts shows up in
    // WriteOlder.
    std::string declaration = property.name + " as " + property.type;
    for (const auto &attribute : property.attributes) declaration += "  [attribute " + attribute.name + "]";
    members.Add(property.name, where, declaration);
  }
}

// The `where` texts made here tell instance, shared, extension, module and global members apart,
// so one name found in two of them gets two Places. Class, extended class and module names go into
// typeNames, which lets an example mention them, undotted, without a note.
Members MembersOf(const std::vector<hostsim::Registration> &registrations) {
  Members members;
  for (const auto &r : registrations) {
    switch (r.kind) {
      case hostsim::RegistrationKind::PluginVersion:
        break;
      case hostsim::RegistrationKind::Class: {
        const std::string &c = r.cls.name;
        members.typeNames.insert(c);
        members.typeNames.insert(r.cls.superName);
        AddMethods(members, r.cls.methods, "Instance method of " + Code(c));
        AddMethods(members, r.cls.sharedMethods, "Shared method of " + Code(c));
        AddProperties(members, r.cls.properties, "Property of " + Code(c));
        AddProperties(members, r.cls.sharedProperties, "Shared property of " + Code(c));
        break;
      }
      case hostsim::RegistrationKind::ClassExtension:
        members.typeNames.insert(r.cls.name);
        AddMethods(members, r.cls.methods, "Method added to " + Code(r.cls.name) + " (class extension)");
        break;
      case hostsim::RegistrationKind::Module:
        members.typeNames.insert(r.module.name);
        AddMethods(members, r.module.methods, "Method of module " + Code(r.module.name));
        AddProperties(members, r.module.properties, "Shared property of module " + Code(r.module.name));
        break;
      case hostsim::RegistrationKind::Method:
        // AddMethods takes a list, so the single method is wrapped in one.
        AddMethods(members, {r.method}, "Global method");
        break;
    }
  }
  return members;
}

std::string PlacesText(const std::vector<Place> &places) {
  // Each place gets its own fenced block, closed by a blank line so that the note after it starts
  // a new paragraph.
  std::string out;
  for (const auto &place : places) {
    out += place.where + ":\n\n```\n";
    for (const auto &declaration : place.declarations) out += declaration + "\n";
    out += "```\n\n";
  }
  return out;
}

// GitHub's heading anchors: lower case, punctuation dropped, blanks as '-'.
std::string Anchor(const std::string &title) {
  // Blanks around dropped punctuation stay, so "Keys & Values" becomes "keys--values". The cast to
  // unsigned char is needed because isalnum and tolower are undefined for a negative char.
  std::string out;
  for (const char c : title) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_') out += static_cast<char>(std::tolower(u));
    if (c == ' ') out += '-';
  }
  return out;
}

// The code of an example, comments and string literals left out.
std::string ExampleCode(const std::string &example) {
  // Quotes and the text between them become blanks, so the words on either side stay apart. From x
  // = Foo("a.b") the words x and Foo remain, and the b inside the string is not taken for a member
  // after a dot.
  std::string code;
  bool inFence = false;
  size_t start = 0;
  // As start moves to end + 1, a last line without a newline is still read, and the loop ends once
  // start passes the size.
  while (start <= example.size()) {
    size_t end = example.find('\n', start);
    if (end == std::string::npos) end = example.size();
    const std::string line = example.substr(start, end - start);
    start = end + 1;
    // rfind at position 0 tests the start of the line alone. A fence followed by a language name
    // toggles as well, and prose outside the fences is left out of the check.
    if (line.rfind("```", 0) == 0) {
      inFence = !inFence;
      continue;
    }
    if (!inFence) continue;
    // Reset on each line, so an unclosed quote blanks no more than its own line. A doubled quote
    // inside a string closes and reopens it, and the text stays blanked.
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') {
        inString = !inString;
        code += ' ';
      } else if (!inString && line.compare(i, 2, "//") == 0) {
        // Reached outside a string only, so slashes within quotes do not cut the line.
        break;
      } else {
        code += inString ? ' ' : line[i];
      }
    }
    // Keeps the last word of this line from running into the first word of the next.
    code += '\n';
  }
  return code;
}

bool EndsWith(const std::string &text, const std::string &tail) {
  // The size test must come first: the subtraction is unsigned and would wrap for a text shorter
  // than the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The first word of the example that names neither a listed member nor an
// allowed word: after a '.', any word; elsewhere, a family name ending in KQZ.
std::string UnlistedWord(const std::string &example, const Members &host, const Members &other,
                         const std::set<std::string> &allowed) {
  const std::string code = ExampleCode(example);
  // Members of either host count as listed, so an example may use what just one of the two
  // registers.
  auto listed = [&](const std::string &w) { return host.Has(w) || other.Has(w) || allowed.count(w) != 0; };
  size_t i = 0;
  while (i < code.size()) {
    const auto u = static_cast<unsigned char>(code[i]);
    // Digits and signs do not begin a word, so the 5 in 1.5 is not read as a member after a dot.
    if (!std::isalpha(u) && code[i] != '_') {
      ++i;
      continue;
    }
    const size_t begin = i;
    while (i < code.size() && (std::isalnum(static_cast<unsigned char>(code[i])) || code[i] == '_')) ++i;
    const std::string word = code.substr(begin, i - begin);
    // In "dict.Count", Count must be listed or allowed whatever its ending, while dict passes
    // because it lacks the KQZ ending. A blank between the dot and the word makes the word
    // undotted.
    const bool dotted = begin > 0 && code[begin - 1] == '.';
    if (dotted && !listed(word)) return word;
    // An undotted word may also be a type name, as when a variable is declared; a dotted one gets
    // no such pass. Keywords and local variables without the ending go unchecked.
    if (!dotted && EndsWith(word, "KQZ") && !listed(word) && host.typeNames.count(word) == 0 &&
        other.typeNames.count(word) == 0)
      return word;
  }
  return {};
}

class ReferenceWriter {
 public:
  // Keeps references to its three arguments, which must outlive it. The member tables are built
  // once here and serve both the check and the writing.
  ReferenceWriter(const ReferenceNotes &notes, const ReferenceHost &host, const ReferenceHost &other)
      : notes_(notes),
        host_(host),
        other_(other),
        members_(MembersOf(host.registrations)),
        otherMembers_(MembersOf(other.registrations)) {}

  ReferenceOutcome Write() {
    ReferenceOutcome out;
    // Runs before any text is added, so an outcome with an error has empty markdown.
    out.error = Check();
    if (!out.error.empty()) return out;
    std::string &md = out.markdown;
    md +=
        "<!-- Written by `kqz-host interface --markdown` from what the plug-in registers and the notes in\n"
        "     docs/reference/notes.md. Edit the notes (or the plug-in), not this file. -->\n\n";
    md += notes_.intro + "\n\n";
    md += "Every declaration below is the one a host of version " + host_.version +
          " receives from the plug-in; [What differs on other hosts](#" + Anchor(OlderTitle()) +
          ") lists what a host of version " + other_.version + " receives instead.\n\n";
    md += "## Contents\n\n";
    for (const auto &group : notes_.groups) md += "- [" + group.title + "](#" + Anchor(group.title) + ")\n";
    md += "- [" + OlderTitle() + "](#" + Anchor(OlderTitle()) + ")\n";
    // The same condition guards the section itself, so the contents hold no link to a heading that
    // is not written.
    if (!notes_.siblings.empty()) md += "- [" + SiblingsTitle() + "](#" + Anchor(SiblingsTitle()) + ")\n";
    md += "\n";
    for (const auto &group : notes_.groups) WriteGroup(md, group);
    WriteOlder(md);
    if (!notes_.siblings.empty()) md += "## " + SiblingsTitle() + "\n\n" + notes_.siblings + "\n";
    return out;
  }

 private:
  // The heading, the contents entry and the link in the introduction all take the title from here,
  // so title and anchor cannot drift apart.
  static std::string OlderTitle() { return "What differs on other hosts"; }
  static std::string SiblingsTitle() { return "What the examples take from the sibling plug-ins"; }

  // Returns the first mismatch, or an empty string. The walk over the groups fills the set of
  // noted names that the two later passes test against, so it has to come first.
  std::string Check() const {
    std::set<std::string> noted;
    for (const auto &group : notes_.groups) {
      if (group.example.empty()) return "group \"" + group.title + "\" has no example";
      for (const auto &member : group.members) {
        // insert gives false when the name is already there. The set spans all groups, so a member
        // may be noted in one group only.
        if (!noted.insert(member.name).second) return "two notes for " + member.name;
        if (!members_.Has(member.name) && !otherMembers_.Has(member.name))
          return "a note for " + member.name + ", which the plug-in does not register";
      }
      const std::string word = UnlistedWord(group.example, members_, otherMembers_, notes_.allowed);
      if (!word.empty())
        return "the example of \"" + group.title + "\" uses " + word + ", which the reference does not list";
    }
    // Both hosts are walked: a member that only the other host receives needs a note too.
    for (const Members *members : {&members_, &otherMembers_}) {
      for (const auto &name : members->order) {
        if (noted.count(name) == 0) return "no note for " + name + ", which the plug-in registers";
      }
    }
    // AnswersOf picks rows by member name, so without this test a row for a member without a note
    // would drop out of the reference silently.
    for (const auto &row : notes_.answers) {
      if (noted.count(row.member) == 0)
        return "an answer for " + row.member + ", which has no note: " + row.call;
    }
    return {};
  }

  void WriteGroup(std::string &md, const NoteGroup &group) const {
    md += "## " + group.title + "\n\n";
    if (!group.text.empty()) md += group.text + "\n\n";
    for (const auto &member : group.members) {
      md += "### " + Code(member.name) + "\n\n";
      const auto found = members_.places.find(member.name);
      // Check accepts a note when either host has the member, so one absent here is registered on
      // the other host and WriteOlder shows its declarations.
      if (found == members_.places.end()) {
        md += "Not registered on a host of version " + host_.version + "; a host of version " +
              other_.version + " receives it (see below).\n\n";
      } else {
        md += PlacesText(found->second);
      }
      md += member.text + "\n\n";
      md += AnswersOf(member.name);
    }
    md += "**Example**\n\n" + group.example + "\n\n";
  }

  void WriteOlder(std::string &md) const {
    md += "## " + OlderTitle() + "\n\n";
    if (!notes_.older.empty()) md += notes_.older + "\n\n";
    md += "What a host of version " + other_.version + " receives where it differs from the above:\n\n";
    bool any = false;
    // This pass covers the members of this host that the other lacks or receives differently; the
    // next covers names that only the other has. No name falls into both.
    for (const auto &name : members_.order) {
      const auto there = otherMembers_.places.find(name);
      if (there == otherMembers_.places.end()) {
        md += "- " + Code(name) + ": not registered.\n";
        any = true;
      } else if (!(there->second == members_.places.at(name))) {
        md += "- " + Code(name) + ": " + PlacesLine(there->second) + "\n";
        any = true;
      }
    }
    for (const auto &name : otherMembers_.order) {
      if (members_.Has(name)) continue;
      md +=
          "- " + Code(name) + " (not registered above): " + PlacesLine(otherMembers_.places.at(name)) + "\n";
      any = true;
    }
    // Keeps the sentence above from ending in a colon with no list after it.
    if (!any) md += "- nothing.\n";
    md += "\n";
  }

  // The rows of the answers table for one member; a quoted text in a call
  // stands for a CFStringKQZ holding it.
  std::string AnswersOf(const std::string &member) const {
    std::string table;
    for (const auto &row : notes_.answers) {
      if (row.member == member) table += "| " + row.call + " | " + row.situation + " | " + row.sees + " |\n";
    }
    // A member without rows gets no table at all, rather than a bare header.
    if (table.empty()) return {};
    return "What host code sees:\n\n| call | situation | host code sees |\n|---|---|---|\n" + table + "\n";
  }

  // The one-line form of PlacesText, for a list item: places are parted by "; " and the overloads
  // within a place by ", ".
  static std::string PlacesLine(const std::vector<Place> &places) {
    std::string out;
    for (const auto &place : places) {
      if (!out.empty()) out += "; ";
      out += place.where + ": ";
      for (size_t i = 0; i < place.declarations.size(); ++i) {
        if (i > 0) out += ", ";
        out += Code(place.declarations[i]);
      }
    }
    return out + ".";
  }

  const ReferenceNotes &notes_;
  const ReferenceHost &host_;
  const ReferenceHost &other_;
  Members members_;
  Members otherMembers_;
};

bool HasModules(const std::vector<hostsim::Registration> &registrations) {
  // One module is enough. RunReference chooses the version of the second host by this answer.
  for (const auto &r : registrations) {
    if (r.kind == hostsim::RegistrationKind::Module) return true;
  }
  return false;
}

// Loads the plug-in into a host configured from `options`; the error line, or empty.
std::string LoadInto(const Options &options, ReferenceHost &out) {
  // This host lasts only for the call, so the caller's struct receives its own list of
  // registrations before the return.
  hostsim::Host host(HostConfigFor(options));
  if (auto error = LoadPlugin(host, options)) return *error;
  // Without a version the name is "none", whatever hostVersionText holds.
  out.version = options.hostVersion ? options.hostVersionText : "none";
  out.registrations = host.registrations();
  return {};
}

}  // namespace

ReferenceOutcome WriteReference(const ReferenceNotes &notes, const ReferenceHost &host,
                                const ReferenceHost &other) {
  // The temporary writer lives until the statement ends, so the references it keeps stay valid
  // throughout Write.
  return ReferenceWriter(notes, host, other).Write();
}

// Markdown reaches `out` only after the notes, both loads and the check have succeeded; a failure
// before that writes its message to `err` and leaves `out` untouched.
int RunReference(const Options &options, std::ostream &out, std::ostream &err) {
  const NotesOutcome notes = ParseReferenceNotes(BuiltInReferenceNotes());
  if (!notes.error.empty()) {
    err << "reference notes: " << notes.error << '\n';
    return kExitFailure;
  }
  ReferenceHost host, other;
  if (std::string error = LoadInto(options, host); !error.empty()) {
    err << error << '\n';
    return kExitFailure;
  }
  // The other kind of host: one without modules when this one has them, else a current one.
  Options otherOptions = options;
  // If the default 2021.0 host receives modules, the other is 2012.0; a host given as 2012.0 that
  // receives none is set against 2021.0.
  otherOptions.hostVersionText = HasModules(host.registrations) ? "2012.0" : "2021.0";
  // Read back from the text, so that the number the host reports and the name in the reference
  // agree.
  otherOptions.hostVersion = std::stod(otherOptions.hostVersionText);
  if (std::string error = LoadInto(otherOptions, other); !error.empty()) {
    err << error << '\n';
    return kExitFailure;
  }
  const ReferenceOutcome reference = WriteReference(notes.notes, host, other);
  if (!reference.error.empty()) {
    err << "reference: " << reference.error << '\n';
    return kExitFailure;
  }
  out << reference.markdown;
  return kExitOk;
}

}  // namespace kqzhost
