// Parser for the host language's member declarations, as the host reads them
// at registration: "Name(p as T, q as U) as R", "extends ref as C", "assigns value".
#ifndef HOSTSIM_DECLARATION_H
#define HOSTSIM_DECLARATION_H

#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

// How a value of a declared type crosses the call boundary.
enum class TypeKind {
  None,         // no type (a procedure's result, an untyped "assigns value")
  Integer,      // "Integer", "Int64": int64_t
  Boolean,      // "Boolean": RBBoolean, passed as a signed 8-bit value
  Int8,         // "Int8": int8_t
  String,       // "String": REALstring
  Object,       // any other name (classes, "FolderItem"): REALobject
  Unsupported,  // a scalar the simulator cannot pass ("Double", "Int32", ...)
};

TypeKind KindOfType(std::string_view typeName);

struct Parameter {
  std::string name;
  std::string type;  // as written; empty for an untyped "assigns value"
  TypeKind kind = TypeKind::None;
};

struct Declaration {
  std::string name;
  bool hasParentheses = false;
  // "extends ref as C": the first parameter of an extension method.
  bool extends = false;
  std::string extendedClass;
  // "assigns value [as T]": the last parameter of a setter.
  bool assigns = false;
  // Every parameter as declared, the extends and assigns ones included.
  std::vector<Parameter> parameters;
  std::string resultType;  // empty: no result
  TypeKind resultKind = TypeKind::None;
};

struct ParseResult {
  bool ok = false;
  Declaration declaration;
  std::string error;  // why the declaration was rejected
};

// Keywords and type names compare without regard to case, as the host language does.
ParseResult ParseDeclaration(std::string_view text);

// Case-insensitive (ASCII) name comparison used for every host-language name.
bool SameName(std::string_view a, std::string_view b);

}  // namespace hostsim

#endif
