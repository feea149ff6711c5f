// The host's declaration parser: the forms the system registers, and loud
// rejection of malformed ones.
#include "hostsim/declaration.h"

#include <gtest/gtest.h>

namespace {

using hostsim::ParseDeclaration;
using hostsim::TypeKind;

// Runs ParseDeclaration over two tables: texts that must parse, with the name, parameters, result
// and flags expected of them, and texts that must be refused, with a fragment of the expected
// error. Each table feeds one parameterized test through an empty GoogleTest fixture, so covering
// a further form means adding a row. The parser is called directly and no host is created. An
// accepted row is compared field by field, while for a refused one the ok flag and the error text
// are what counts.
struct GoodCase {
  const char *text;
  const char *name;
  // Name and type in declaration order. The type is empty where the text gives none, as for
  // "assigns value" in the second Constructor row.
  std::vector<std::pair<std::string, std::string>> parameters;
  // Spelled as in the text, since case is kept: "Integer" and "integer" are different strings here
  // but share TypeKind::Integer. Empty when the declaration has no result.
  const char *result;
  TypeKind resultKind;
  bool extends;
  bool assigns;
};

class GoodDeclaration : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodDeclaration, ParsesNameParametersAndResult) {
  const GoodCase &c = GetParam();
  hostsim::ParseResult r = ParseDeclaration(c.text);
  // Stops the case on a failed parse, so the fields below are compared just for an accepted text,
  // and prints the parser's reason.
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.declaration.name, c.name);
  // Must be an assertion: the loop indexes the parsed list by the table's count and would read
  // past the end of a shorter list.
  ASSERT_EQ(r.declaration.parameters.size(), c.parameters.size());
  for (size_t i = 0; i < c.parameters.size(); ++i) {
    EXPECT_EQ(r.declaration.parameters[i].name, c.parameters[i].first);
    EXPECT_EQ(r.declaration.parameters[i].type, c.parameters[i].second);
  }
  EXPECT_EQ(r.declaration.resultType, c.result);
  EXPECT_EQ(r.declaration.resultKind, c.resultKind);
  EXPECT_EQ(r.declaration.extends, c.extends);
  EXPECT_EQ(r.declaration.assigns, c.assigns);
}

// The words extends and assigns become flags and are not part of a parameter's name: "extends ref
// as Application" yields the name "ref". The LenB row has blanks inside the parentheses and the
// Debugging row an upper-case AS, and neither may change the outcome. Empty parentheses mean the
// same as none.
INSTANTIATE_TEST_SUITE_P(
    Forms, GoodDeclaration,
    ::testing::Values(
        GoodCase{"Constructor", "Constructor", {}, "", TypeKind::None, false, false},
        GoodCase{"URL as CFURLKQZ", "URL", {}, "CFURLKQZ", TypeKind::Object, false, false},
        GoodCase{"Version as Integer", "Version", {}, "Integer", TypeKind::Integer, false, false},
        GoodCase{"PackageMacType as string", "PackageMacType", {}, "string", TypeKind::String, false, false},
        GoodCase{"LenB( s as string ) as integer",
                 "LenB",
                 {{"s", "string"}},
                 "integer",
                 TypeKind::Integer,
                 false,
                 false},
        GoodCase{"LocalizedString(key as CFStringKQZ, value as CFStringKQZ) as CFStringKQZ",
                 "LocalizedString",
                 {{"key", "CFStringKQZ"}, {"value", "CFStringKQZ"}},
                 "CFStringKQZ",
                 TypeKind::Object,
                 false,
                 false},
        GoodCase{"CreateBundleKQZ(file as folderitem) as CFBundleKQZ",
                 "CreateBundleKQZ",
                 {{"file", "folderitem"}},
                 "CFBundleKQZ",
                 TypeKind::Object,
                 false,
                 false},
        GoodCase{"MainBundleKQZ(extends ref as Application) as CFBundleKQZ",
                 "MainBundleKQZ",
                 {{"ref", "Application"}},
                 "CFBundleKQZ",
                 TypeKind::Object,
                 true,
                 false},
        GoodCase{"Constructor(extends ref as CFBundleKQZ, assigns value)",
                 "Constructor",
                 {{"ref", "CFBundleKQZ"}, {"value", ""}},
                 "",
                 TypeKind::None,
                 true,
                 true},
        GoodCase{"MainBundleKQZ(extends ref as Application, assigns value as CFBundleKQZ)",
                 "MainBundleKQZ",
                 {{"ref", "Application"}, {"value", "CFBundleKQZ"}},
                 "",
                 TypeKind::None,
                 true,
                 true},
        GoodCase{"Debugging AS boolean", "Debugging", {}, "boolean", TypeKind::Boolean, false, false},
        GoodCase{"Nothing()", "Nothing", {}, "", TypeKind::None, false, false}));

struct BadCase {
  const char *text;
  // Looked for anywhere in the error, so the wording around it may change without touching the
  // table.
  const char *errorPart;
};

class MalformedDeclaration : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedDeclaration, IsRejectedWithAReason) {
  hostsim::ParseResult r = ParseDeclaration(GetParam().text);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(GetParam().errorPart), std::string::npos) << r.error;
}

// An untyped parameter is an error in "F(x) as Integer", though the other table accepts one after
// assigns. A repeated name is refused even when the types differ, and a text of blanks counts as
// empty.
INSTANTIATE_TEST_SUITE_P(
    Forms, MalformedDeclaration,
    ::testing::Values(
        BadCase{"", "empty"}, BadCase{"   ", "empty"}, BadCase{"(x as Integer)", "start with a name"},
        BadCase{"F(x as) as Integer", "no type"}, BadCase{"F(x) as Integer", "no type"},
        BadCase{"F(x as Integer", "missing ')'"}, BadCase{"F(x as Integer, ) as Integer", "parameter name"},
        BadCase{"F(x as Integer y as Integer)", "expected ','"},
        BadCase{"F(a as Integer, extends ref as Application)", "first parameter"},
        BadCase{"F(assigns value as Integer, b as Integer)", "last parameter"},
        BadCase{"F(extends ref as Integer)", "class type"}, BadCase{"F(x as Integer, x as String)", "twice"},
        BadCase{"F as", "unexpected text"}, BadCase{"F as Integer junk", "unexpected text"},
        BadCase{"F(x as Integer())", "array"}));

}  // namespace
