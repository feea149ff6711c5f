// The command line of kqz-host: accepted forms, usage errors, and the query forms.
#include "options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kqzhost {
namespace {

// Runs argument lists through ParseOptions and short query texts through the three query parsers.
// ParseOptions reports a usage error as text beside the options, with an empty string for success,
// so tests of accepted forms assert that first and read the options afterwards. The query parsers
// split one text into its parts and keep an absent part apart from an empty one. The value
// commands, in contrast, take the same characters as part of the name.
struct UsageCase {
  std::vector<std::string> args;
  std::string error;
};

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, NamesWhatIsWrong) { EXPECT_EQ(ParseOptions(GetParam().args).error, GetParam().error); }

// The messages are compared whole, so changing a wording means changing its row. An unknown option
// is named without its value: --frobnicate=3 reports --frobnicate. A host version must be used up
// entirely and may not start with a blank, although strtod would skip one; the message repeats the
// text as given, hence two blanks before 2015 and nothing after the colon for an empty value.
// "1e-400x" is refused for its trailing x, not for being too small.
INSTANTIATE_TEST_SUITE_P(
    Options, UsageErrorTest,
    testing::Values(
        UsageCase{{}, "no command given (interface, inspect, get, localized or resource)"},
        UsageCase{{"--json"}, "no command given (interface, inspect, get, localized or resource)"},
        UsageCase{{"launch"}, "unknown command: launch"},
        UsageCase{{"inspect", "--frobnicate"}, "unknown option: --frobnicate"},
        UsageCase{{"inspect", "--frobnicate=3"}, "unknown option: --frobnicate"},
        UsageCase{{"interface", "--host-version"}, "option --host-version needs a value"},
        UsageCase{{"interface", "--host-version", "abc"}, "bad host version: abc"},
        UsageCase{{"interface", "--host-version=2015.0x"}, "bad host version: 2015.0x"},
        UsageCase{{"interface", "--host-version", ""}, "bad host version: "},
        UsageCase{{"interface", "--host-version", " 2015"}, "bad host version:  2015"},
        UsageCase{{"interface", "--host-version", "1e-400x"}, "bad host version: 1e-400x"},
        UsageCase{{"interface", "--json=yes"}, "option --json takes no value"},
        UsageCase{{"interface", "--key", "CFBundleName"}, "option --key is valid only with inspect"},
        UsageCase{{"interface", "extra"}, "unexpected argument: extra"},
        UsageCase{{"inspect", "--markdown"}, "option --markdown is valid only with interface"},
        UsageCase{{"interface", "--markdown", "--json"}, "options --json and --markdown exclude each other"},
        UsageCase{{"inspect", "A.app", "B.app"}, "unexpected argument: B.app"},
        UsageCase{{"get", "A.app"}, "get needs BUNDLE KEY"},
        UsageCase{{"resource"}, "resource needs BUNDLE NAME"},
        UsageCase{{"get", "A.app", "K", "L"}, "unexpected argument: L"},
        UsageCase{{"get", "A.app", "K", "--json"}, "option --json is valid only with interface or inspect"},
        UsageCase{{"localized", "A.app", "K", "--type", "txt"}, "option --type is valid only with resource"},
        UsageCase{{"get", "A.app", "K", "--key", "X"}, "option --key is valid only with inspect"},
        UsageCase{{"interface", "--localization", "de"},
                  "option --localization is valid only with inspect, localized or resource"}));

// The value commands take the key or name whole: '@', '=' and '.' are its own.
TEST(Options, ValueCommandsTakeTheNameWhole) {
  // The "--" is needed because this key starts with a dash and would otherwise look like an
  // option.
  const auto get = ParseOptions({"get", "A.app", "--", "-Key@With=Marks.x"});
  ASSERT_EQ(get.error, "");
  EXPECT_EQ(get.options.command, Command::kGet);
  EXPECT_EQ(get.options.bundle, "A.app");
  EXPECT_EQ(get.options.name, "-Key@With=Marks.x");
  // Here Greeting.txt stays whole, whereas ParseResourceQuery would split it into Greeting and
  // txt. The empty argument after --type is its value and is not skipped.
  const auto resource = ParseOptions({"resource", "A.app", "Greeting.txt", "--type", "", "--subdir", "a@b"});
  ASSERT_EQ(resource.error, "");
  EXPECT_EQ(resource.options.name, "Greeting.txt");
  EXPECT_EQ(resource.options.type, "");
  EXPECT_EQ(resource.options.subdir, "a@b");
  const auto localized =
      ParseOptions({"localized", "A.app", "K=V@T", "--table", "Menu", "--localization=de"});
  // As a localized query, K=V@T would be cut into key K, value V and table T; the command takes
  // its table and localization from options instead.
  ASSERT_EQ(localized.error, "");
  EXPECT_EQ(localized.options.name, "K=V@T");
  EXPECT_EQ(localized.options.table, "Menu");
  EXPECT_EQ(localized.options.localization, "de");
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct VersionCase {
  std::string text;
  std::optional<double> version;  // nullopt: the host cannot tell it
  // NaN is unequal to itself and cannot be compared with a stored value, so it has a flag of its
  // own and leaves version empty.
  bool isNaN;
};

class HostVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(HostVersionTest, AnyNumberIsTaken) {
  const auto parsed = ParseOptions({"interface", "--host-version", GetParam().text});
  ASSERT_EQ(parsed.error, "");
  const auto &version = parsed.options.hostVersion;
  // "nan" and "none" differ here: the first gives a value that holds NaN, the second gives no
  // value at all.
  ASSERT_EQ(version.has_value(), GetParam().version.has_value() || GetParam().isNaN);
  if (GetParam().isNaN) {
    EXPECT_TRUE(std::isnan(*version));
  } else if (version) {
    EXPECT_EQ(*version, *GetParam().version);
  }
  // The text is kept as typed even where the number is rounded, so "1e-400" stays beside 0.0.
  EXPECT_EQ(parsed.options.hostVersionText, GetParam().text);
}

// The argument after --host-version is taken as its value even when it starts with a dash, as in
// "-1" and "-inf". strtod reports a range error for both 1e-400 and 1e999, so that report alone
// must not count as a bad version.
INSTANTIATE_TEST_SUITE_P(
    Options, HostVersionTest,
    testing::Values(VersionCase{"2015.0", 2015.0, false}, VersionCase{"2013.04", 2013.04, false},
                    VersionCase{"0", 0.0, false}, VersionCase{"-1", -1.0, false},
                    VersionCase{"3000", 3000.0, false}, VersionCase{"nan", std::nullopt, true},
                    VersionCase{"none", std::nullopt, false}, VersionCase{"inf", kInfinity, false},
                    VersionCase{"-inf", -kInfinity, false},
                    // Out of range: rounded as strtod rounds, not refused.
                    VersionCase{"1e-300", 1e-300, false}, VersionCase{"1e-400", 0.0, false},
                    VersionCase{"1e999", kInfinity, false}));

TEST(Options, DefaultsWithoutOptions) {
  const auto parsed = ParseOptions({"inspect"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.command, Command::kInspect);
  // Leaving the option out gives 2021.0, which is not the same as "none", where the version is
  // empty.
  EXPECT_EQ(parsed.options.hostVersion, std::optional<double>(2021.0));
  EXPECT_FALSE(parsed.options.bundle.has_value());
  EXPECT_FALSE(parsed.options.json);
  EXPECT_FALSE(parsed.options.debug);
  EXPECT_EQ(parsed.options.plugin, "");
}

TEST(Options, OptionsMayComeBeforeTheCommandAndTakeEitherValueForm) {
  const auto parsed = ParseOptions({"--json", "--plugin=/x/lib.so", "inspect", "--debug", "My.app", "--key",
                                    "A", "--key=B", "--localization", "de"});
  ASSERT_EQ(parsed.error, "");
  const Options &o = parsed.options;
  EXPECT_TRUE(o.json);
  EXPECT_TRUE(o.debug);
  EXPECT_EQ(o.plugin, "/x/lib.so");
  EXPECT_EQ(o.bundle, std::optional<std::string>("My.app"));
  // A repeated --key adds to the list in the order given and does not replace the earlier one.
  EXPECT_EQ(o.keys, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(o.localization, std::optional<std::string>("de"));
}

// After "--" each argument is positional, whatever it starts with.
TEST(Options, DoubleDashLetsABundlePathStartWithADash) {
  const auto parsed = ParseOptions({"inspect", "--", "-odd.app"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.bundle, std::optional<std::string>("-odd.app"));
}

TEST(Options, HelpAndVersionWinOverTheRest) {
  EXPECT_TRUE(ParseOptions({"inspect", "--help", "--bogus"}).options.help);
  // There is no command here either, so help also suppresses the "no command given" error, not
  // just the one for the unknown option.
  EXPECT_EQ(ParseOptions({"--help", "--bogus"}).error, "");
  EXPECT_TRUE(ParseOptions({"--version"}).options.version);
  EXPECT_EQ(ParseOptions({"--version"}).error, "");
}

using Text = std::optional<std::string>;

struct LocalizedCase {
  std::string text;
  std::string key;
  Text value;
  Text table;
};

class LocalizedQueryTest : public testing::TestWithParam<LocalizedCase> {};

TEST_P(LocalizedQueryTest, SplitsKeyValueAndTable) {
  const LocalizedQuery q = ParseLocalizedQuery(GetParam().text);
  // The label keeps the whole text as typed, including the marks at which it was split.
  EXPECT_EQ(q.label, GetParam().text);
  EXPECT_EQ(q.key, GetParam().key);
  EXPECT_EQ(q.value, GetParam().value);
  EXPECT_EQ(q.table, GetParam().table);
}

// The table is cut off at the last '@' and the value at the first '=': "mail@home@Menu" has the
// key mail@home, and "a=b=c" the value b=c. "Greeting=" gives an empty value, which is not the
// same as none.
INSTANTIATE_TEST_SUITE_P(Options, LocalizedQueryTest,
                         testing::Values(LocalizedCase{"Greeting", "Greeting", {}, {}},
                                         LocalizedCase{"Greeting=Hi", "Greeting", "Hi", {}},
                                         LocalizedCase{"Greeting=", "Greeting", "", {}},
                                         LocalizedCase{"Open@Menu", "Open", {}, "Menu"},
                                         LocalizedCase{"Open=Open it@Menu", "Open", "Open it", "Menu"},
                                         LocalizedCase{"a=b=c", "a", "b=c", {}},
                                         LocalizedCase{"mail@home@Menu", "mail@home", {}, "Menu"}));

struct ResourceCase {
  std::string text;
  std::string name;
  Text type;
  Text subdir;
};

class ResourceQueryTest : public testing::TestWithParam<ResourceCase> {};

TEST_P(ResourceQueryTest, SplitsNameTypeAndSubdirectory) {
  const ResourceQuery q = ParseResourceQuery(GetParam().text);
  EXPECT_EQ(q.label, GetParam().text);
  EXPECT_EQ(q.name, GetParam().name);
  EXPECT_EQ(q.type, GetParam().type);
  EXPECT_EQ(q.subdir, GetParam().subdir);
}

// The type follows the last dot, so archive.tar.gz is archive.tar of type gz. A dot at the very
// start belongs to the name, and one at the very end is dropped without giving a type. An empty
// part after '@' counts as no subdirectory, unlike the empty value after '=' in a localized query.
INSTANTIATE_TEST_SUITE_P(Options, ResourceQueryTest,
                         testing::Values(ResourceCase{"Greeting.txt", "Greeting", "txt", {}},
                                         ResourceCase{"Greeting", "Greeting", {}, {}},
                                         ResourceCase{"Guide.txt@Docs", "Guide", "txt", "Docs"},
                                         ResourceCase{"archive.tar.gz", "archive.tar", "gz", {}},
                                         ResourceCase{".hidden", ".hidden", {}, {}},
                                         ResourceCase{"Name.", "Name", {}, {}},
                                         ResourceCase{"Greeting.txt@", "Greeting", "txt", {}}));

// With nothing before the '@' the type is absent, not an empty string, and that absence is what
// asks for every type.
TEST(Options, TypeQueryWithoutTypeAsksForEveryType) {
  const TypeQuery every = ParseTypeQuery("@Docs");
  EXPECT_FALSE(every.type.has_value());
  EXPECT_EQ(every.subdir, Text("Docs"));
  const TypeQuery txt = ParseTypeQuery("txt");
  EXPECT_EQ(txt.type, Text("txt"));
  EXPECT_FALSE(txt.subdir.has_value());
}

}  // namespace
}  // namespace kqzhost
