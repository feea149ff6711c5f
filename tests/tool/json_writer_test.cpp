// The JSON writer: escapes, number forms, nesting, and the one-line form.
#include "json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json.h"

namespace kqzhost {
namespace {

// Checks the JSON writer from single strings and numbers up to whole objects. Quoting and real
// numbers are tested by tables against exact text; documents are built as Value trees, written,
// and either compared as one line or read back with the separate testjson parser. That parser is
// itself tested for strictness, because a lenient reader would let invalid output pass. The
// remaining tests cover how an object keeps its member names apart, in order and findable as it
// grows.
struct QuoteCase {
  std::string text;
  std::string json;
};

class JsonQuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(JsonQuoteTest, EscapesWhatJsonRequires) { EXPECT_EQ(JsonQuote(GetParam().text), GetParam().json); }

// The string of four zero bytes is given its length, since a literal alone would end at the first
// one. Besides the controls below 0x20, which JSON requires to be escaped, 0x7F and U+0080 to
// U+009F are escaped too; U+00A0, the next after them, passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonQuoteTest,
    testing::Values(QuoteCase{"plain", "\"plain\""}, QuoteCase{"", "\"\""},
                    QuoteCase{"say \"hi\"", "\"say \\\"hi\\\"\""}, QuoteCase{"a\\b", "\"a\\\\b\""},
                    QuoteCase{"tab\tnew\nline\r", "\"tab\\tnew\\nline\\r\""},
                    QuoteCase{std::string("\0\0\0\0", 4), "\"\\u0000\\u0000\\u0000\\u0000\""},
                    QuoteCase{"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
                    QuoteCase{"Öffnen…", "\"Öffnen…\""},
                    QuoteCase{"\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0", "\"\\u0080\\u009b\\u009f\xC2\xA0\""}));

// Bytes that are not UTF-8 become U+FFFD, one per byte; well-formed text,
// four-byte sequences included, passes unchanged.
const std::string kFFFD = "\xEF\xBF\xBD";
// The valid rows touch the limits of the invalid ones: U+D7FF and U+E000 lie on either side of the
// surrogates, and F4 8F BF BF is U+10FFFF, the last code point. In the row E2 82 followed by a
// quote, the cut sequence must not swallow the quote, or the string would end early. The a\xFF
// literal is split because b would be read as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    NotUtf8, JsonQuoteTest,
    testing::Values(QuoteCase{"a\xFF"
                              "b",
                              "\"a" + kFFFD + "b\""},
                    QuoteCase{"\xC3", "\"" + kFFFD + "\""},                          // cut short at the end
                    QuoteCase{"\xC3(", "\"" + kFFFD + "(\""},                        // no continuation
                    QuoteCase{"\xC0\xAF", "\"" + kFFFD + kFFFD + "\""},              // overlong '/'
                    QuoteCase{"\xE0\x80\xAF", "\"" + kFFFD + kFFFD + kFFFD + "\""},  // overlong
                    QuoteCase{"\xED\xA0\x80", "\"" + kFFFD + kFFFD + kFFFD + "\""},  // a surrogate
                    QuoteCase{"\xF4\x90\x80\x80",
                              "\"" + kFFFD + kFFFD + kFFFD + kFFFD + "\""},    // past U+10FFFF
                    QuoteCase{"\xE2\x82\"", "\"" + kFFFD + kFFFD + "\\\"\""},  // the quote still escaped
                    QuoteCase{"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "\"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\""},
                    QuoteCase{"\xED\x9F\xBF\xEE\x80\x80", "\"\xED\x9F\xBF\xEE\x80\x80\""}));

// The tests' reader holds the tool to valid JSON: it refuses what is no UTF-8.
TEST(Json, ReaderRefusesBytesThatAreNotUtf8) {
  for (const char *text : {"\"\xFF\"", "\"\xC3\"", "\"\xED\xA0\x80\"", "\"\xC0\xAF\""}) {
    EXPECT_FALSE(testjson::Parse(text).ok) << text;
  }
  // Well-formed two-byte and four-byte sequences are accepted, so the refusals above are not just
  // a refusal of non-ASCII bytes.
  EXPECT_TRUE(testjson::Parse("\"\xC3\xA9\xF0\x9F\x98\x80\"").ok);
}

TEST(Json, ReaderRefusesANameRepeatedInOneObject) {
  EXPECT_FALSE(testjson::Parse("{\"a\": 1, \"a\": 2}").ok);
  // Names have to be unique within one object only; nested objects and array items may use them
  // again.
  EXPECT_TRUE(testjson::Parse("{\"a\": {\"a\": 1}, \"b\": [{\"a\": 2}, {\"a\": 3}]}").ok);
}

// Two names that differ only in bytes that are no UTF-8 are written apart,
// with a numbered suffix, and every member reads back.
TEST(Json, NamesEqualOnceWrittenStayDistinct) {
  // Set compares the raw bytes, so these are four members, and clashes appear only when they are
  // written. Names are then settled in member order: FF takes the plain name, FE takes #2, the
  // genuine "#2" name finds itself taken and becomes "#2 #2", and FD passes over #2 to #3.
  Value object = Value::Object();
  object.Set("k\xFF", Value::Integer(1));
  object.Set("k\xFE", Value::Integer(2));
  object.Set("k" + kFFFD + " #2", Value::Integer(3));  // the suffix taken by a genuine name
  object.Set("k\xFD", Value::Integer(4));
  const std::string json = WriteJson(object);
  const testjson::ParseOutcome parsed = testjson::Parse(json);
  ASSERT_TRUE(parsed.ok) << parsed.error << "\n" << json;
  ASSERT_EQ(parsed.value.members.size(), 4u) << json;
  EXPECT_EQ(parsed.value.members[0].first, "k" + kFFFD);
  EXPECT_EQ(parsed.value.members[1].first, "k" + kFFFD + " #2");
  // The value shows that #2 belongs to the member added second, not to the one whose own name
  // ended in #2.
  EXPECT_EQ(parsed.value.members[1].second.numberText, "2");
  EXPECT_EQ(parsed.value.members[2].first, "k" + kFFFD + " #2 #2");
  EXPECT_EQ(parsed.value.members[3].first, "k" + kFFFD + " #3");
}

// Unlike Set, which replaces the value of an equal name, AddDistinct adds a member and returns the
// name it was given, so the caller can refer to it.
TEST(Json, AddDistinctKeepsBothOfTwoEqualNames) {
  Value object = Value::Object();
  EXPECT_EQ(object.AddDistinct("a", Value::Integer(1)), "a");
  EXPECT_EQ(object.AddDistinct("a", Value::Integer(2)), "a #2");
  EXPECT_EQ(object.AddDistinct("a", Value::Integer(3)), "a #3");
  EXPECT_EQ(WriteJsonLine(object), "{\"a\": 1, \"a #2\": 2, \"a #3\": 3}");
}

struct RealCase {
  double number;
  std::string text;
};

class FormatRealTest : public testing::TestWithParam<RealCase> {};

TEST_P(FormatRealTest, ShortestFormKeepsItAReal) {
  EXPECT_EQ(FormatReal(GetParam().number), GetParam().text);
}

// The shortest digits that give the same double are written, so 0.1 stays "0.1"; a whole number
// gains ".0" so that it still reads as a real. JSON has no NaN or infinity, and both become null.
INSTANTIATE_TEST_SUITE_P(Json, FormatRealTest,
                         testing::Values(RealCase{2015.0, "2015.0"}, RealCase{2013.04, "2013.04"},
                                         RealCase{0.0, "0.0"}, RealCase{-1.5, "-1.5"}, RealCase{0.1, "0.1"},
                                         RealCase{std::nan(""), "null"},
                                         RealCase{std::numeric_limits<double>::infinity(), "null"}));

Value Sample() {
  Value document = Value::Object();
  document.Set("hostVersion", Value::Real(2015.0));
  document.Set("pluginVersion", Value::Integer(13));
  document.Set("none", Value::Null());
  document.Set("flag", Value::Bool(false));
  // Set returns a reference to the stored member, so the list is filled in place. It is the last
  // member set, and no other Set happens while the reference is in use.
  Value &list = document.Set("list", Value::Array());
  list.Add(Value::String("a\"b"));
  list.Add(Value::Object());
  list.Add(Value::Array());
  return document;
}

TEST(Json, IndentedOutputReadsBackToTheSameTree) {
  const std::string text = WriteJson(Sample());
  // The indented form ends in a line end, which the one-line form leaves out.
  ASSERT_EQ(text.back(), '\n');
  const testjson::ParseOutcome parsed = testjson::Parse(text);
  ASSERT_TRUE(parsed.ok) << parsed.error << "\n" << text;
  const testjson::Json &json = parsed.value;
  // Asserted first, because the indexing below needs the members to exist.
  ASSERT_EQ(json.members.size(), 5u);
  EXPECT_EQ(json.members[0].first, "hostVersion");
  EXPECT_EQ(json["hostVersion"].numberText, "2015.0");
  EXPECT_EQ(json["pluginVersion"].numberText, "13");
  EXPECT_TRUE(json["none"].IsNull());
  // A null member must be written out, not dropped.
  EXPECT_TRUE(json.Has("none"));
  EXPECT_EQ(json["flag"].kind, testjson::Json::Kind::kBool);
  EXPECT_FALSE(json["flag"].boolean);
  ASSERT_EQ(json["list"].items.size(), 3u);
  EXPECT_EQ(json["list"][0].text, "a\"b");
  EXPECT_EQ(json["list"][1].kind, testjson::Json::Kind::kObject);
  EXPECT_EQ(json["list"][2].kind, testjson::Json::Kind::kArray);
}

TEST(Json, OneLineFormHasNoLineEnd) {
  EXPECT_EQ(WriteJsonLine(Sample()),
            "{\"hostVersion\": 2015.0, \"pluginVersion\": 13, \"none\": null, \"flag\": false, "
            "\"list\": [\"a\\\"b\", {}, []]}");
}

TEST(Json, KeySetTwiceKeepsItsPlaceAndTakesTheNewValue) {
  Value object = Value::Object();
  object.Set("a", Value::Integer(1));
  object.Set("b", Value::Integer(2));
  object.Set("a", Value::Integer(3));
  EXPECT_EQ(WriteJsonLine(object), "{\"a\": 3, \"b\": 2}");
}

// Past a handful of members an object looks keys up through an index; setting,
// setting again and finding must behave the same on both sides of that size.
TEST(Json, LargeObjectKeepsOrderAndFindsEveryKey) {
  // The sizes lie close round 16, with 3 well below and 200 well above. Only 200 reserves room
  // first, so both growing and reserved objects are covered.
  for (const size_t count : {size_t{3}, size_t{15}, size_t{16}, size_t{17}, size_t{200}}) {
    Value object = Value::Object();
    if (count == 200) object.Reserve(count);
    for (size_t i = 0; i < count; ++i) object.Set("k" + std::to_string(i), Value::Integer(int64_t(i)));
    // Setting the first and last keys again must replace their values; a lookup that missed them
    // would append, and the member count below would be too high.
    object.Set("k0", Value::Integer(-1));
    object.Set("k" + std::to_string(count - 1), Value::Integer(-2));
    ASSERT_EQ(object.members.size(), count) << count;
    EXPECT_EQ(object.members.front().second.integer, -1) << count;
    EXPECT_EQ(object.members.back().second.integer, -2) << count;
    // The first and last members are left out because they now hold -1 and -2. With a count of 3
    // only k1 remains.
    for (size_t i = 1; i + 1 < count; ++i) {
      const Value *found = object.Find("k" + std::to_string(i));
      ASSERT_NE(found, nullptr) << count << " " << i;
      EXPECT_EQ(found->integer, int64_t(i));
    }
    EXPECT_EQ(object.Find("absent"), nullptr);
    // A copy has to answer from its own members. k1 serves for each size, as the smallest count,
    // 3, ends at k2.
    const Value copy = object;
    ASSERT_NE(copy.Find("k1"), nullptr);
    EXPECT_EQ(copy.Find("k1")->integer, 1);
  }
}

}  // namespace
}  // namespace kqzhost
