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

// What the table `content` gives `key` (the key itself when it has none), as
// the framework returns it: any type.
Held<CFTypeRef> LookupValue(const std::string &content, const std::string &key) {
  TempTree tree;
  tree.Write("T.bundle/Localizable.strings", content);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("T.bundle")));
  if (!bundle) return Held<CFTypeRef>(nullptr);
  Held<CFStringRef> cfKey(NewString(key));
  return Held<CFTypeRef>(CFBundleCopyLocalizedString(bundle.get(), cfKey.get(), nullptr, nullptr));
}

// The same, as text; nullopt when the value is not a string.
std::optional<std::string> Lookup(const std::string &content, const std::string &key) {
  return TextOf(LookupValue(content, key).get());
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
    {"LowerCaseUIsNoEscape", R"("u" = "\u00e9";)", "u", "u00e9"},
    {"UnicodeEscapeWithoutDigits", R"("u" = "a\Ux";)", "u", std::string("a\0x", 3)},
    {"OctalEscapeIsNextStep", R"("o" = "\101\102\351\7";)", "o", "ABØ\x07"},
    {"OctalEscapeWrapsAt256", R"("o" = "\501";)", "o", "A"},
    // 0xFE and 0xFF have no NeXTSTEP character: U+0000.
    {"OctalEscapeOfNoCharacter", R"("o" = "a\376b\377";)", "o", std::string("a\0b\0", 4)},
    {"ControlEscapes", R"("c" = "\a\b\f\v";)", "c", "\a\b\f\v"},
    {"EscapedLineEnd", "\"c\" = \"a\\\nb\";", "c", "a\nb"},
    {"EscapeInKey", R"("a\"b" = "x";)", "a\"b", "x"},
    {"SingleQuoted", "'k' = 'it\\'s \"here\"';", "k", "it's \"here\""},
    {"ShorthandPair", "\"same\";", "same", "same"},
    {"LaterPairWins", "\"k\" = \"one\"; \"k\" = \"two\";", "k", "two"},
    {"EmptyValue", "\"k\" = \"\";", "k", ""},
    {"Braced", "{ \"k\" = \"v\"; }", "k", "v"},
    {"BracedWithTextAfter", "{ \"k\" = \"v\"; } x", "k", "k"},
    // Values that are not strings come back as stored (below); the pairs after
    // them are read.
    {"PairAfterArrayValue", "\"a\" = (\"x\", y); \"b\" = \"2\";", "b", "2"},
    {"PairAfterDictionaryValue", "\"a\" = { x = y; }; \"b\" = \"2\";", "b", "2"},
    {"PairAfterDataValue", "\"a\" = <0fab>; \"b\" = \"2\";", "b", "2"},
    {"BlanksInsideData", "\"a\" = < 0f\tab\n>; \"b\" = \"2\";", "b", "2"},
    // Between the digits of data only blanks may stand, no comment.
    {"CommentInsideDataIsAnError", "\"a\" = <0a /* c */ 1b>; \"b\" = \"2\";", "b", "b"},
    {"LineCommentInsideDataIsAnError", "\"a\" = <0a // c\n 1b>; \"b\" = \"2\";", "b", "b"},
    {"Utf8Text", "\"k\" = \"Grüße, 世界\";", "k", "Grüße, 世界"},
    {"Utf8WithMark", "\xEF\xBB\xBF\"k\" = \"v\";", "k", "v"},
    {"Utf16LittleEndian", bundle_test::Utf16Bytes("\"k\" = \"Grüße\";", false), "k", "Grüße"},
    {"Utf16BigEndian", bundle_test::Utf16Bytes("\"k\" = \"世界\";", true), "k", "世界"},
    // Without a mark, UTF-16 is read in this machine's order, first character included.
    {"Utf16WithoutMark", bundle_test::Utf16Bytes("k = v;", false, false), "k", "v"},
    {"Utf32WithMark", std::string("\0\0\xFE\xFF\0\0\0k\0\0\0=\0\0\0v\0\0\0;", 20), "k", "v"},
    // A syntax error makes the whole table unreadable.
    {"ErrorLosesEarlierPairs", "\"a\" = \"1\"; \"b\" = ; \"c\" = \"3\";", "a", "a"},
    {"ErrorLosesLaterPairs", "\"a\" = \"1\"; \"b\" = ; \"c\" = \"3\";", "c", "c"},
    {"MissingSemicolon", "\"a\" = \"1\" \"b\" = \"2\";", "a", "a"},
    {"MissingLastSemicolon", "\"a\" = \"1\"", "a", "a"},
    {"MissingEquals", "\"a\" \"1\";", "a", "a"},
    {"UnterminatedString", "\"a\" = \"1\"; \"b\" = \"2", "a", "a"},
    {"BackslashAtEnd", "\"a\" = \"1\\", "a", "a"},
    // After a complete pair, what cannot begin a key ends the table quietly.
    {"StrayCharacterEndsTable", "\"a\" = \"1\"; # x\n\"b\" = \"2\";", "a", "1"},
    {"StrayCharacterDropsLaterPairs", "\"a\" = \"1\"; # x\n\"b\" = \"2\";", "b", "b"},
    {"UnterminatedCommentRunsToTheEnd", "\"a\" = \"1\"; /* open", "a", "1"},
    {"NotUtf8", "\"k\" = \"\xC3\x28\";", "k", "k"},
    {"EmptyFile", "", "k", "k"},
    {"XmlAfterUtf8Mark", "\xEF\xBB\xBF" + bundle_test::InfoPlist({{"k", "xml"}}), "k", "xml"},
};

class StringsFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StringsFormatTest, ReadsTheValue) {
  EXPECT_EQ(Lookup(GetParam().content, GetParam().key), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, StringsFormatTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase> &info) { return info.param.name; });

struct StoredValueCase {
  const char *name;
  std::string content;
  CFTypeID (*typeID)(void);
};

// The framework hands a table value back as stored, whatever its type; the
// plug-in, not the stand-in, answers host code's promise of a string.
TEST(StringsStoredValueTest, NonStringValuesComeBackAsStored) {
  const StoredValueCase cases[] = {
      {"array", "\"v\" = (\"x\", y);", CFArrayGetTypeID},
      {"dictionary", "\"v\" = { x = y; };", CFDictionaryGetTypeID},
      {"data", "\"v\" = <0fab>;", CFDataGetTypeID},
  };
  for (const StoredValueCase &row : cases) {
    Held<CFTypeRef> value = LookupValue(row.content, "v");
    ASSERT_NE(value.get(), nullptr) << row.name;
    EXPECT_EQ(CFGetTypeID(value.get()), row.typeID()) << row.name;
  }
}

std::string PlistTable(bool binary) {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "title", plist_new_string("Überschrift"));
  plist_dict_set_item(root, "count", plist_new_uint(3));  // not a string: comes back as a number
  return plist_test::ListBytes(root, binary);
}

TEST(StringsPlistTableTest, DictionaryListsServeAsTables) {
  for (bool binary : {false, true}) {
    const std::string table = PlistTable(binary);
    EXPECT_EQ(Lookup(table, "title"), "Überschrift") << binary;
    Held<CFTypeRef> count = LookupValue(table, "count");
    ASSERT_NE(count.get(), nullptr) << binary;
    EXPECT_EQ(CFGetTypeID(count.get()), CFNumberGetTypeID()) << binary;
  }
  EXPECT_EQ(Lookup(bundle_test::Utf16Bytes(PlistTable(false), false), "title"), "Überschrift");
}

}  // namespace
