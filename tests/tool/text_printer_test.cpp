// The human-readable layout: aligned answers per block, nil shown as nil.
#include "text_printer.h"

#include <gtest/gtest.h>

namespace kqzhost {
namespace {

// Pins the exact text that TextReport, DisplayWidth and TextOf produce. Rows and headings go into
// a report in order and Render returns the whole layout, so one wrong blank, quote or escape fails
// the comparison. The parameterised tests check the two free functions one input at a time.
TEST(TextReport, AlignsAnswersWithinEachBlock) {
  TextReport report;
  report.Row("host version", "2015.0");
  report.Row("plug-in", "/x.so");
  report.Heading("bundle");
  // A Value prints quoted or as nil, a plain string prints bare. The heading starts a new block,
  // padded to its own longest label: DevelopmentRegion, 17 columns plus 2.
  report.Row("URL", Value::String("file:///a/"));
  report.Row("DevelopmentRegion", Value::Null());
  report.Row("Version", Value::Integer(7));
  EXPECT_EQ(report.Render(),
            "host version  2015.0\n"
            "plug-in       /x.so\n"
            "bundle\n"
            "  URL                \"file:///a/\"\n"
            "  DevelopmentRegion  nil\n"
            "  Version            7\n");
}

TEST(TextReport, EmptyAnswerLeavesNoTrailingBlanks) {
  TextReport report;
  report.Row("label", "");
  EXPECT_EQ(report.Render(), "label\n");
}

TEST(TextReport, EscapesLabelsSoABundleKeyCannotForgeARow) {
  TextReport report;
  report.Heading("info dictionary");
  report.Row("Evil\n  CFBundleName", Value::String("x"));
  // The literal is split because a hex escape swallows the hex digits after it. A lone 0x9B is not
  // valid UTF-8, so it becomes U+FFFD.
  report.Row(
      "\x1b[2J\x9b"
      "31m",
      Value::String("y"));
  // Here U+009B is properly encoded, so it is escaped as a control character instead of replaced.
  report.Row(std::string("C1 \xC2\x9B"), Value::String("z"));
  EXPECT_EQ(report.Render(),
            "info dictionary\n"
            "  Evil\\n  CFBundleName  \"x\"\n"
            "  \\u001b[2J\xEF\xBF\xBD"
            "31m         \"y\"\n"
            "  C1 \\u009b             \"z\"\n");
}

struct WidthCase {
  const char *text;
  size_t width;
};

class DisplayWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(DisplayWidthTest, CountsColumnsNotBytes) {
  EXPECT_EQ(DisplayWidth(GetParam().text), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(TextReport, DisplayWidthTest,
                         testing::Values(WidthCase{"Name", 4}, WidthCase{"Grüße", 5},
                                         WidthCase{"Gru\xCC\x88\xC3\x9F"
                                                   "e",
                                                   5},                              // u + combining diaeresis
                                         WidthCase{"\xE5\x90\x8D\xE5\x89\x8D", 4},  // two CJK characters
                                         WidthCase{"\xF0\x9F\x98\x80!", 3}, WidthCase{"", 0}));

// The widest label takes 5 columns in 7 bytes. The CJK character fills 2 columns, so it gets 5
// blanks, as ab does.
TEST(TextReport, AlignsWideAndAccentedLabelsByColumns) {
  TextReport report;
  report.Row("Grüße", "1");
  report.Row("\xE5\x90\x8D", "2");
  report.Row("ab", "3");
  EXPECT_EQ(report.Render(),
            "Grüße  1\n"
            "\xE5\x90\x8D     2\n"
            "ab     3\n");
}

struct TextCase {
  Value value;
  std::string text;
};

class TextOfTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextOfTest, OneLinePerAnswer) { EXPECT_EQ(TextOf(GetParam().value), GetParam().text); }

Value TwoItems() {
  Value list = Value::Array();
  list.Add(Value::String("demo"));
  list.Add(Value::Bool(true));
  return list;
}

// The length 4 keeps the two zero bytes, which a plain C string would lose. U+0085 is a control
// and gets escaped; U+00A0 is printable and stays.
INSTANTIATE_TEST_SUITE_P(
    TextReport, TextOfTest,
    testing::Values(TextCase{Value::Null(), "nil"}, TextCase{Value::String(""), "\"\""},
                    TextCase{Value::String(std::string("AB\0\0", 4)), "\"AB\\u0000\\u0000\""},
                    TextCase{Value::String("\xC2\x85\xC2\xA0"), "\"\\u0085\xC2\xA0\""},
                    TextCase{Value::Bool(true), "true"}, TextCase{Value::Real(0.5), "0.5"},
                    TextCase{TwoItems(), "[\"demo\", true]"}));

}  // namespace
}  // namespace kqzhost
