// Parses member declarations the way the host does at registration, and
// rejects a malformed one with a message saying what is wrong.
#include "hostsim/declaration.h"

#include <cctype>
#include <utility>

namespace hostsim {
namespace {

// Turns one declaration string into a Declaration in a single pass: a name, an optional parameter
// list in parentheses, an optional "as Type" result, then the end of the text. A Scanner holds the
// only position, and ParseDeclaration lends it to ParseAsType so that both move the same cursor.
// Type names are looked up in kTypes to get a kind. The first problem ends the parse through Fail,
// which returns a fresh result with the message, so a half-filled Declaration does not get out.
struct TypeRow {
  const char *name;
  TypeKind kind;
};

// Scalars by name; every other name is a class.
constexpr TypeRow kTypes[] = {
    {"Integer", TypeKind::Integer},     {"Int64", TypeKind::Integer},
    {"Boolean", TypeKind::Boolean},     {"Int8", TypeKind::Int8},
    {"String", TypeKind::String},       {"Double", TypeKind::Unsupported},
    {"Single", TypeKind::Unsupported},  {"Int16", TypeKind::Unsupported},
    {"Int32", TypeKind::Unsupported},   {"UInt8", TypeKind::Unsupported},
    {"UInt16", TypeKind::Unsupported},  {"UInt32", TypeKind::Unsupported},
    {"UInt64", TypeKind::Unsupported},  {"Ptr", TypeKind::Unsupported},
    {"Color", TypeKind::Unsupported},   {"Currency", TypeKind::Unsupported},
    {"Variant", TypeKind::Unsupported}, {"Text", TypeKind::Unsupported},
    {"CString", TypeKind::Unsupported}, {"WString", TypeKind::Unsupported},
    {"PString", TypeKind::Unsupported},
};

// The cast matters: std::isalpha is undefined for a negative char, which a byte above 0x7F is
// where char is signed.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A cursor over the declaration text; every Expect* fails with a message.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Gives '\0' at the end, so callers can compare the next character without a bounds check of
  // their own.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  size_t Position() const { return pos_; }
  void SkipBlanks() {
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  std::string Identifier() {
    // An empty result leaves the cursor where it was, so the caller can still report the position
    // of the offending character.
    if (!IsIdentifierStart(Peek())) return {};
    size_t start = pos_;
    while (!AtEnd() && IsIdentifierChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }
  // A type name: identifiers joined by dots ("Xojo.Core.Date").
  std::string TypeName() {
    std::string name = Identifier();
    // A dot must be followed directly by another identifier. "Xojo." gives an empty name, which
    // ParseAsType reports as a missing type.
    while (!name.empty() && Peek() == '.') {
      ++pos_;
      std::string part = Identifier();
      if (part.empty()) return {};
      name += "." + part;
    }
    return name;
  }
  // The next word, if it is `keyword` (any case) followed by a blank.
  bool TakeKeyword(std::string_view keyword) {
    // Looks ahead with a separate index, so a word that is not the keyword stays in place for
    // Identifier to read.
    size_t end = pos_;
    while (end < text_.size() && IsIdentifierChar(text_[end])) ++end;
    if (!SameName(text_.substr(pos_, end - pos_), keyword)) return false;
    // Without a blank after it the word is an ordinary name: in "(extends as Integer)" it is the
    // keyword, but in "(extends)" it is read as a parameter name.
    if (end >= text_.size() || (text_[end] != ' ' && text_[end] != '\t')) return false;
    pos_ = end;
    SkipBlanks();
    return true;
  }
  std::string Rest() const { return std::string(text_.substr(pos_)); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

ParseResult Fail(std::string error) {
  ParseResult result;
  result.error = std::move(error);
  return result;
}

// "as Type" after a name; empty when absent, error set when malformed.
std::string ParseAsType(Scanner &in, std::string &error, const std::string &what) {
  in.SkipBlanks();
  // An empty return has two meanings, so callers must test `error` before they take it as "no type
  // given".
  if (!in.TakeKeyword("as")) return {};
  std::string type = in.TypeName();
  if (type.empty()) {
    error = "expected a type name after 'as' in " + what;
    return {};
  }
  // The type is still returned here, as in "values as Integer()"; only `error` tells the caller to
  // stop.
  if (in.Peek() == '(') error = "array types are not supported (" + what + ")";
  return type;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  // The loop indexes both strings by the length of `a`, so this check also keeps it inside `b`.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

TypeKind KindOfType(std::string_view typeName) {
  // No type is a kind of its own: a declaration without a result ends up as None, not as a class
  // with an empty name.
  if (typeName.empty()) return TypeKind::None;
  for (const TypeRow &row : kTypes) {
    if (SameName(typeName, row.name)) return row.kind;
  }
  return TypeKind::Object;
}

ParseResult ParseDeclaration(std::string_view text) {
  Scanner in(text);
  in.SkipBlanks();
  if (in.AtEnd()) return Fail("empty declaration");
  Declaration d;
  d.name = in.Identifier();
  if (d.name.empty()) return Fail("a declaration must start with a name: \"" + std::string(text) + "\"");
  in.SkipBlanks();
  if (in.Take('(')) {
    // Tells "Foo()" from "Foo", which both have an empty parameter list.
    d.hasParentheses = true;
    in.SkipBlanks();
    // Once inside the loop a parameter is required, so "(a as Integer,)" fails at the missing name
    // after the comma.
    if (!in.Take(')')) {
      for (;;) {
        in.SkipBlanks();
        Parameter p;
        size_t index = d.parameters.size();
        bool extends = in.TakeKeyword("extends");
        // One parameter cannot be both: after "extends", the word "assigns" is read as the
        // parameter's name.
        bool assigns = !extends && in.TakeKeyword("assigns");
        p.name = in.Identifier();
        if (p.name.empty())
          return Fail("expected a parameter name at position " + std::to_string(in.Position()));
        // Names differing only in case clash, so "a as Integer, A as String" is rejected.
        for (const Parameter &other : d.parameters) {
          if (SameName(other.name, p.name)) return Fail("parameter '" + p.name + "' declared twice");
        }
        std::string error;
        p.type = ParseAsType(in, error, "parameter '" + p.name + "'");
        if (!error.empty()) return Fail(error);
        p.kind = KindOfType(p.type);
        // Only an "assigns" parameter may leave out its type; its kind is then None.
        if (p.type.empty() && !assigns) return Fail("parameter '" + p.name + "' has no type");
        if (extends) {
          if (index != 0) return Fail("'extends' is allowed on the first parameter only");
          if (p.kind != TypeKind::Object) return Fail("'extends' needs a class type, not '" + p.type + "'");
          d.extends = true;
          d.extendedClass = p.type;
        }
        // At this point d.assigns still holds the flag of the parameter before this one, so the
        // test must come before the assignment below. In "(assigns a as Integer, b as Integer)"
        // the first round sets it and the second, for b, fails here.
        if (d.assigns) return Fail("'assigns' is allowed on the last parameter only");
        d.assigns = assigns;
        d.parameters.push_back(std::move(p));
        in.SkipBlanks();
        if (in.Take(')')) break;
        if (!in.Take(',')) {
          if (in.AtEnd()) return Fail("missing ')'");
          return Fail("expected ',' or ')' at position " + std::to_string(in.Position()) + ": \"" +
                      in.Rest() + "\"");
        }
      }
    }
  }
  std::string error;
  d.resultType = ParseAsType(in, error, "the result");
  if (!error.empty()) return Fail(error);
  d.resultKind = KindOfType(d.resultType);
  in.SkipBlanks();
  // Catches what the optional result did not consume: "Foo() Integer" stops here with "Integer" as
  // the unexpected text.
  if (!in.AtEnd()) return Fail("unexpected text \"" + in.Rest() + "\"");
  ParseResult result;
  result.ok = true;
  result.declaration = std::move(d);
  return result;
}

}  // namespace hostsim
