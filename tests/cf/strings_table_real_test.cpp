// Real third-party string tables (Sparkle's), stored as UTF-8 and re-encoded
// as UTF-16 in both byte orders, read through a bundle in each localization.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::LocaleGuard;
using bundle_test::NewString;
using bundle_test::TempTree;
using bundle_test::TextOf;

// Reads the file in binary mode, so its bytes reach the tree unchanged. A file that cannot be
// opened gives an empty string and no failure here; the callers have to notice it.
std::string ReadReal(const std::string &name) {
  std::ifstream file(std::string(KQZ_REAL_BUNDLES_DIR) + "/sparkle/" + name, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// One simple pair, `"key" = "value";` with neither part holding a quote or a
// backslash; nothing for any other line.
std::optional<std::pair<std::string, std::string>> SimplePair(const std::string &line) {
  const std::string separator = "\" = \"";
  // The shortest line that qualifies, `"" = "";`, has 8 characters. Testing the size first also
  // keeps front() and the size() - 2 offset valid on short and empty lines.
  if (line.size() < 8 || line.front() != '"' || line.compare(line.size() - 2, 2, "\";") != 0)
    return std::nullopt;
  // Drops the opening quote and the closing `";`. For `"a" = "b";` (10 characters) this leaves `a"
  // = "b`; the separator is found at 1, so the key is `a` and the value starts at 1 + 5 = 6.
  const std::string inner = line.substr(1, line.size() - 3);
  const size_t split = inner.find(separator);
  if (split == std::string::npos) return std::nullopt;
  std::pair<std::string, std::string> pair(inner.substr(0, split), inner.substr(split + separator.size()));
  // A quote left in either part means the split may have fallen in the wrong place, and a
  // backslash would need decoding. Such lines are left out, not guessed at.
  for (const std::string *part : {&pair.first, &pair.second}) {
    if (part->find_first_of("\"\\") != std::string::npos) return std::nullopt;
  }
  return pair;
}

// The simple pairs of a table (one a line, no escapes): an oracle that does
// not share the reader's code.
std::vector<std::pair<std::string, std::string>> SimplePairs(const std::string &table) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::istringstream lines(table);
  // Lines of another shape, such as comments or entries with escapes, are skipped silently, so the
  // result can be shorter than the table. File order is kept.
  for (std::string text; std::getline(lines, text);) {
    if (auto pair = SimplePair(text)) pairs.push_back(*pair);
  }
  return pairs;
}

// `text` with every `from` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string &from, const std::string &to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty, or the search would match forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// CaseName uses these values as indexes into its array of names; keep both in the same order.
enum class Encoding { kUtf8, kUtf16LE, kUtf16BE };

std::string Encode(const std::string &utf8, Encoding encoding) {
  if (encoding == Encoding::kUtf8) return utf8;
  return bundle_test::Utf16Bytes(utf8, encoding == Encoding::kUtf16BE);
}

struct LocaleCase {
  const char *lang;
  const char *folder;  // the table that should answer
};

using SparkleParam = std::tuple<Encoding, LocaleCase>;

// Each test gets a fresh application tree. The encoding parameter applies to the .strings files
// only; Info.plist is written as it was read.
class SparkleTablesTest : public ::testing::TestWithParam<SparkleParam> {
 protected:
  void SetUp() override {
    std::string info = ReadReal("TestApplication-Info.plist");
    // The stored plist still has the build variable that Xcode would expand, so the fixture fills
    // it in.
    info = ReplaceAll(info, "${EXECUTABLE_NAME}", "TestApplication");
    tree_.Write("Test.app/Contents/Info.plist", info);
    const Encoding encoding = std::get<0>(GetParam());
    // All three localizations are present in every case, so an answer from the right folder shows
    // that the locale chose it.
    for (const char *folder : {"en", "de", "ja"}) {
      tree_.Write(std::string("Test.app/Contents/Resources/") + folder + ".lproj/Sparkle.strings",
                  Encode(ReadReal(std::string(folder) + ".lproj-Sparkle.strings"), encoding));
    }
    tree_.Write("Test.app/Contents/Resources/English.lproj/InfoPlist.strings",
                Encode(ReadReal("English.lproj-InfoPlist.strings"), encoding));
  }
  TempTree tree_;
};

// The expected pairs come from the stored UTF-8 file, never from the encoded copy, so each
// encoding has to yield the same text.
TEST_P(SparkleTablesTest, EveryPairOfTheChosenTableIsFound) {
  const LocaleCase &locale = std::get<1>(GetParam());
  // Lives to the end of the test, so the bundle is created and searched under one locale.
  LocaleGuard guard(locale.lang);
  Held<CFBundleRef> bundle(CreateBundleAt(tree_.Path("Test.app")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(TextOf(CFBundleGetIdentifier(bundle.get())), "org.sparkle-project.SparkleTestApp");

  const auto pairs = SimplePairs(ReadReal(std::string(locale.folder) + ".lproj-Sparkle.strings"));
  // Without this, a missing or unparsed file would give no pairs and the loop would pass having
  // checked nothing.
  ASSERT_GE(pairs.size(), 5u);
  for (const auto &pair : pairs) {
    Held<CFStringRef> key(NewString(pair.first));
    // With no default given, a key that is not found comes back itself, which the comparison
    // exposes wherever the translation differs from the key.
    Held<CFStringRef> value(CFBundleCopyLocalizedString(bundle.get(), key.get(), nullptr, CFSTR("Sparkle")));
    EXPECT_EQ(TextOf(value.get()), pair.second) << pair.first;
  }
}

// Covers what SimplePair leaves out: a pair whose key and value contain line feeds, looked up by
// the decoded text.
TEST_P(SparkleTablesTest, EscapedKeysAndTheLocalInfoDictionary) {
  const LocaleCase &locale = std::get<1>(GetParam());
  LocaleGuard guard(locale.lang);
  Held<CFBundleRef> bundle(CreateBundleAt(tree_.Path("Test.app")));
  ASSERT_TRUE(bundle);
  if (std::string(locale.folder) == "ja") {
    Held<CFStringRef> key(NewString(
        "%@ %@ is currently the newest version available.\n(You are currently running version %@.)"));
    Held<CFStringRef> value(CFBundleCopyLocalizedString(bundle.get(), key.get(), nullptr, CFSTR("Sparkle")));
    EXPECT_EQ(TextOf(value.get()),
              "%1$@ %2$@は現在入手できる最新バージョンです。\n（現在使用中のバージョンは%3$@です。）");
  }
  // Only the English localization carries InfoPlist.strings; as the
  // development region's, it is the local dictionary in every locale.
  CFDictionaryRef local = CFBundleGetLocalInfoDictionary(bundle.get());
  // The dictionary comes from a Get function and belongs to the bundle, so it is not put in a
  // Held.
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(TextOf(CFDictionaryGetValue(local, CFSTR("NSHumanReadableCopyright"))), "© Andy Matuschak, 2006");
  EXPECT_EQ(TextOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), CFSTR("CFBundleShortVersionString"))),
            "1.5");
}

// A null `lang` stands for no locale set. Neither that nor French has a folder of its own in the
// tree, so both expect the English table.
const LocaleCase kLocales[] = {
    {"de_DE.UTF-8", "de"}, {"ja_JP.UTF-8", "ja"}, {nullptr, "en"}, {"fr_FR", "en"}};

// Test names may not contain the dot of "de_DE.UTF-8", so just the first two letters are used, as
// in "Utf16LE_de". Two locales sharing those letters would give duplicate names, which gtest
// rejects.
std::string CaseName(const ::testing::TestParamInfo<SparkleParam> &info) {
  const char *encodings[] = {"Utf8", "Utf16LE", "Utf16BE"};
  const LocaleCase &locale = std::get<1>(info.param);
  return std::string(encodings[int(std::get<0>(info.param))]) + "_" +
         (locale.lang != nullptr ? std::string(locale.lang, 2) : std::string("unset"));
}

// Three encodings by four locales make 12 runs of each test.
INSTANTIATE_TEST_SUITE_P(EncodingsAndLocales, SparkleTablesTest,
                         ::testing::Combine(::testing::Values(Encoding::kUtf8, Encoding::kUtf16LE,
                                                              Encoding::kUtf16BE),
                                            ::testing::ValuesIn(kLocales)),
                         CaseName);

}  // namespace
