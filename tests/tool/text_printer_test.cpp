// The human-readable layout: aligned answers per block, nil shown as nil.
#include "text_printer.h"

#include <gtest/gtest.h>

namespace kqzhost {
namespace {

TEST(TextReport, AlignsAnswersWithinEachBlock) {
  TextReport report;
  report.Row("host version", "2015.0");
  report.Row("plug-in", "/x.so");
  report.Heading("bundle");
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

INSTANTIATE_TEST_SUITE_P(
    TextReport, TextOfTest,
    testing::Values(TextCase{Value::Null(), "nil"}, TextCase{Value::String(""), "\"\""},
                    TextCase{Value::String(std::string("AB\0\0", 4)), "\"AB\\u0000\\u0000\""},
                    TextCase{Value::Bool(true), "true"}, TextCase{Value::Real(0.5), "0.5"},
                    TextCase{TwoItems(), "[\"demo\", true]"}));

}  // namespace
}  // namespace kqzhost
