// Text tables as a bundle keeps them (compact pairs, values made on first
// lookup) answer every key as the table read as a dictionary does; each
// value is one object for the table's life, whichever thread asks first.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bundle_test_support.h"
#include "log_capture.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::NewString;
using bundle_test::TempTree;
using bundle_test::TextOf;

// A bundle whose Localizable.strings is `content`.
struct TableBundle {
  explicit TableBundle(const std::string &content)
      : bundle((tree.Write("T.bundle/Localizable.strings", content), CreateBundleAt(tree.Path("T.bundle")))) {
  }
  CFTypeRef Lookup(CFStringRef key) const {
    return CFBundleCopyLocalizedString(bundle.get(), key, nullptr, nullptr);
  }
  TempTree tree;
  Held<CFBundleRef> bundle;
};

CFDictionaryRef ReadAsDictionary(const std::string &content) {
  return CFStandInCreateStringsTableFromBytes(reinterpret_cast<const UInt8 *>(content.data()),
                                              CFIndex(content.size()));
}

std::vector<CFStringRef> KeysOf(CFDictionaryRef dictionary) {
  std::vector<const void *> keys(size_t(CFDictionaryGetCount(dictionary)));
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), nullptr);
  std::vector<CFStringRef> strings;
  for (const void *key : keys) strings.push_back(static_cast<CFStringRef>(key));
  return strings;
}

// A +1 reference kept in a container.
using Kept = std::shared_ptr<const void>;
Kept Keep(CFTypeRef ref) {
  return Kept(ref, [](const void *r) {
    if (r != nullptr) CFRelease(r);
  });
}
CFStringRef StringOf(const Kept &kept) { return static_cast<CFStringRef>(kept.get()); }

// Keys next to `key` that a sloppy comparison or hash would confuse with
// it: one unit more, one unit less, the last unit changed.
std::vector<Kept> NeighboursOf(CFStringRef key) {
  const CFIndex length = CFStringGetLength(key);
  std::vector<UniChar> units(static_cast<size_t>(length));
  CFStringGetCharacters(key, CFRangeMake(0, length), units.data());
  std::vector<Kept> near;
  std::vector<UniChar> longer = units;
  longer.push_back(u'x');
  near.push_back(Keep(CFStringCreateWithCharacters(nullptr, longer.data(), CFIndex(longer.size()))));
  if (length > 0) {
    near.push_back(Keep(CFStringCreateWithCharacters(nullptr, units.data(), length - 1)));
    std::vector<UniChar> changed = units;
    changed.back() = UniChar(changed.back() ^ 0x100);  // the same low byte
    near.push_back(Keep(CFStringCreateWithCharacters(nullptr, changed.data(), length)));
  }
  return near;
}

std::string ManyPairs() {
  std::string table;
  for (int i = 0; i < 3000; ++i) table += "k" + std::to_string(i) + " = v" + std::to_string(i) + ";\n";
  // Every seventh key again, later: its new value wins, the keys after it stay.
  for (int i = 0; i < 3000; i += 7) table += "k" + std::to_string(i) + " = again" + std::to_string(i) + ";\n";
  return table;
}

struct PairsCase {
  const char *name;
  std::string content;
};

const PairsCase kPairs[] = {
    {"Latin1AndWide",
     "\"café\" = \"naïve\"; \"日本\" = \"語\"; \"mixed é\" = \"世界 é\"; \"é\" = \"e\"; \"ÿ\" = \"Ā\";"},
    // U+00FF fits 8 bits, U+0100 does not; their low bytes are alike.
    {"EightBitBoundary", R"("\U00ff" = "low"; "\U0100" = "high"; "a\U0100" = "x"; "a\U0000" = "y";)"},
    {"Duplicates",
     "\"a\" = \"1\"; \"b\" = \"2\"; \"a\" = \"3\"; \"c\" = \"4\"; \"b\" = (x); \"a\"; \"d\" = \"5\";"},
    {"ObjectReplacedByText", "\"a\" = (x, y); \"b\" = <0fab>; \"a\" = \"text\"; \"c\" = { k = v; };"},
    {"NearKeys", "a = 1; ab = 2; abc = 3; abd = 4; AB = 5; \"\" = empty; \"a \" = 6;"},
    {"Braced", "{ \"k\" = \"v\"; \"n\" = { x = y; }; \"list\" = (a, b); same; }"},
    {"Escapes", R"("tab\t" = "a\"b"; "\U2026" = "…"; "o\101" = "\351"; "line\
" = "x";)"},
    {"Utf16", bundle_test::Utf16Bytes("\"Grüße\" = \"世界\"; plain = text;", true)},
    {"OnlyComments", "/* nothing */ // here\n"},
    {"Empty", ""},
    {"Many", ManyPairs()},
};

class StringsPairsTest : public ::testing::TestWithParam<PairsCase> {};

TEST_P(StringsPairsTest, AnswersAsTheDictionary) {
  const std::string &content = GetParam().content;
  Held<CFDictionaryRef> oracle(ReadAsDictionary(content));
  ASSERT_TRUE(oracle);
  TableBundle table(content);
  ASSERT_TRUE(table.bundle);
  Held<CFStringRef> absent(NewString("absent key"));
  std::vector<CFStringRef> keys = KeysOf(oracle.get());
  keys.push_back(absent.get());
  for (CFStringRef key : keys) {
    std::vector<Kept> probes = NeighboursOf(key);
    probes.push_back(Keep(CFRetain(key)));
    for (const Kept &kept : probes) {
      CFStringRef probe = StringOf(kept);
      // A key without a value in the table comes back itself.
      CFTypeRef stored = CFDictionaryGetValue(oracle.get(), probe);
      CFTypeRef expected = stored != nullptr ? stored : probe;
      Held<CFTypeRef> got(table.Lookup(probe));
      ASSERT_NE(got.get(), nullptr) << TextOf(probe).value_or("?");
      EXPECT_EQ(CFGetTypeID(got.get()), CFGetTypeID(expected)) << TextOf(probe).value_or("?");
      EXPECT_TRUE(CFEqual(got.get(), expected))
          << TextOf(probe).value_or("?") << ": " << TextOf(got.get()).value_or("(not a string)");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, StringsPairsTest, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<PairsCase> &info) { return info.param.name; });

TEST(StringsPairsIdentityTest, EveryLookupOfAKeyAnswersOneObject) {
  TableBundle table("\"text\" = \"v\"; \"wide\" = \"世界\"; \"self\"; \"list\" = (a);");
  for (const char *name : {"text", "wide", "self", "list"}) {
    Held<CFStringRef> key(NewString(name));
    Held<CFTypeRef> first(table.Lookup(key.get()));
    Held<CFTypeRef> second(table.Lookup(key.get()));
    ASSERT_NE(first.get(), nullptr) << name;
    EXPECT_EQ(first.get(), second.get()) << name;
    EXPECT_NE(first.get(), static_cast<CFTypeRef>(key.get())) << name;
  }
}

TEST(StringsPairsIdentityTest, ThreadsAskingFirstTogetherGetOneObject) {
  constexpr int kKeys = 64;
  constexpr int kThreads = 8;
  std::string content;
  for (int i = 0; i < kKeys; ++i) content += "k" + std::to_string(i) + " = v" + std::to_string(i) + ";";
  TableBundle table(content);
  std::vector<Kept> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back(Keep(NewString("k" + std::to_string(i))));
  // The table itself is read before the threads start; its values are not made yet.
  Held<CFTypeRef> warm(table.Lookup(CFSTR("not there")));
  std::vector<std::vector<CFTypeRef>> seen(kThreads, std::vector<CFTypeRef>(kKeys));
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      for (int i = 0; i < kKeys; ++i) {
        CFTypeRef value = table.Lookup(StringOf(keys[size_t(i)]));
        seen[size_t(t)][size_t(i)] = value;
        CFRelease(value);  // the table keeps it
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  for (int i = 0; i < kKeys; ++i) {
    Held<CFTypeRef> now(table.Lookup(StringOf(keys[size_t(i)])));
    EXPECT_EQ(TextOf(now.get()), "v" + std::to_string(i));
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[size_t(t)][size_t(i)], now.get()) << t << " " << i;
  }
}

TEST(StringsPairsLifetimeTest, ValuesMadeAndReadLeaveWithTheBundle) {
  const long before = CFStandInLiveObjectCount();
  for (const char *content : {"a = 1; b = (x, y); c = { k = v; }; a = 2;",
                              // Broken after a value that is an object: nothing is kept.
                              "a = (x); b = { k = v; }; c = ;"}) {
    TableBundle table(content);
    for (const char *name : {"a", "b", "c", "a"}) {
      Held<CFStringRef> key(NewString(name));
      Held<CFTypeRef> value(table.Lookup(key.get()));
      EXPECT_NE(value.get(), nullptr);
    }
  }
  EXPECT_EQ(CFStandInLiveObjectCount(), before);
}

class StringsPairsLogTest : public cftest::LogCaptureTest {};

TEST_F(StringsPairsLogTest, TextThatIsNoTableSaysWhy) {
  const struct {
    const char *content;
    const char *reason;
  } cases[] = {
      {"\"a lone string\"", "the root is not a dictionary"},
      {"(a, b)", "the root is not a dictionary"},
      {"  ( )  ", "the root is not a dictionary"},
      {"{ \"k\" = \"v\"; } x", "syntax error on line 1"},
      {"(a, b) x", "syntax error on line 1"},
      {"\"k\" = \"v\";\n\n\"b\" = ;", "syntax error on line 3"},
  };
  for (const auto &c : cases) {
    messages_.clear();
    TableBundle table(c.content);
    Held<CFTypeRef> value(table.Lookup(CFSTR("k")));
    EXPECT_TRUE(CFEqual(value.get(), CFSTR("k"))) << c.content;
    ASSERT_EQ(messages_.size(), 1u) << c.content;
    EXPECT_NE(messages_[0].find(c.reason), std::string::npos) << c.content << ": " << messages_[0];
  }
}

}  // namespace
