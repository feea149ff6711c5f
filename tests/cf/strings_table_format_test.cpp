// The .strings format as read through CFBundleCopyLocalizedString: syntax,
// escapes, encodings, property-list tables and broken tables.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include "bundle_test_support.h"
#include "plist_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::NewString;
using bundle_test::TempTree;
using bundle_test::TextOf;

// The value the table `content` gives `key` (the key itself when it has none).
std::optional<std::string> Lookup(const std::string &content, const std::string &key) {
  TempTree tree;
  tree.Write("T.bundle/Localizable.strings", content);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("T.bundle")));
  if (!bundle) return std::nullopt;
  Held<CFStringRef> cfKey(NewString(key));
  Held<CFStringRef> result(CFBundleCopyLocalizedString(bundle.get(), cfKey.get(), nullptr, nullptr));
  return TextOf(result.get());
}

struct FormatCase {
  const char *name;
  std::string content;
  std::string key;
  std::string expected;
};

const FormatCase kFormats[] = {
    {"Quoted", "\"greeting\" = \"Hello\";", "greeting", "Hello"},
    {"BareKeyAndValue", "CFBundleName = Sample-App_1.0;", "CFBundleName", "Sample-App_1.0"},
    {"BareWordWithPathCharacters", "path = /usr/local:$HOME;", "path", "/usr/local:$HOME"},
    {"SpacesAndNewlines", "  \"a\"\n\t=\r\n \"b\"  ;\n", "a", "b"},
    {"BlockComment", "/* \"a\" = \"wrong\"; */ \"a\" = \"right\";", "a", "right"},
    {"LineComment", "// \"a\" = \"wrong\";\n\"a\" = \"right\"; // trailing", "a", "right"},
    {"CommentBetweenTokens", "\"a\" /* c */ = /* c */ \"b\" /* c */ ;", "a", "b"},
    {"Escapes", R"("e" = "line\nnext\ttab\rret \"q\" back\\slash";)", "e",
     "line\nnext\ttab\rret \"q\" back\\slash"},
    {"UnicodeEscape", R"("u" = "\U00e9\U2026";)", "u", "é…"},
    {"OctalEscape", R"("o" = "\101\102\7";)", "o", "AB\x07"},
    {"EscapeInKey", R"("a\"b" = "x";)", "a\"b", "x"},
    {"ShorthandPair", "\"same\";", "same", "same"},
    {"LaterPairWins", "\"k\" = \"one\"; \"k\" = \"two\";", "k", "two"},
    {"EmptyValue", "\"k\" = \"\";", "k", ""},
    {"Utf8Text", "\"k\" = \"Grüße, 世界\";", "k", "Grüße, 世界"},
    {"Utf8WithMark", "\xEF\xBB\xBF\"k\" = \"v\";", "k", "v"},
    {"Utf16LittleEndian", bundle_test::Utf16Bytes("\"k\" = \"Grüße\";", false), "k", "Grüße"},
    {"Utf16BigEndian", bundle_test::Utf16Bytes("\"k\" = \"世界\";", true), "k", "世界"},
    {"Utf16WithoutMark", bundle_test::Utf16Bytes("\"k\" = \"v\";", false, false), "k", "v"},
    // A syntax error keeps the pairs read before it.
    {"ErrorKeepsEarlierPairs", "\"a\" = \"1\"; \"b\" = ; \"c\" = \"3\";", "a", "1"},
    {"ErrorDropsLaterPairs", "\"a\" = \"1\"; \"b\" = ; \"c\" = \"3\";", "c", "c"},
    {"MissingSemicolon", "\"a\" = \"1\" \"b\" = \"2\";", "a", "a"},
    {"UnterminatedString", "\"a\" = \"1\"; \"b\" = \"2", "b", "b"},
    {"UnterminatedComment", "\"a\" = \"1\"; /* open", "a", "1"},
    {"BackslashAtEnd", "\"a\" = \"1\\", "a", "a"},
    {"NotUtf8", "\"k\" = \"\xC3\x28\";", "k", "k"},
    {"EmptyFile", "", "k", "k"},
};

class StringsFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StringsFormatTest, ReadsTheValue) {
  EXPECT_EQ(Lookup(GetParam().content, GetParam().key), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, StringsFormatTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase> &info) { return info.param.name; });

std::string PlistTable(bool binary) {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "title", plist_new_string("Überschrift"));
  plist_dict_set_item(root, "count", plist_new_uint(3));  // not a string: left out
  return plist_test::ListBytes(root, binary);
}

TEST(StringsPlistTableTest, DictionaryListsServeAsTables) {
  for (bool binary : {false, true}) {
    const std::string table = PlistTable(binary);
    EXPECT_EQ(Lookup(table, "title"), "Überschrift") << binary;
    EXPECT_EQ(Lookup(table, "count"), "count") << binary;
  }
  EXPECT_EQ(Lookup(bundle_test::Utf16Bytes(PlistTable(false), false), "title"), "Überschrift");
}

}  // namespace
