// Hostile property lists as info files and as string tables: nesting beyond
// the bound (also on a thread with a 512 KiB stack), shared references that
// expand without bound, cycles, and binary strings libplist would change.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle_test_support.h"
#include "plist_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::TempTree;
using bundle_test::TextOf;
using plist_test::BinaryListBuilder;

enum class Form { kXml, kBinary, kOpenStep };

// The first objects of a binary list { s = t; k = <object 4> }.
BinaryListBuilder StartList(uint64_t objects) {
  BinaryListBuilder list(objects);
  list.Dictionary({1, 2}, {3, 4});
  list.Ascii("s");
  list.Ascii("k");
  list.Ascii("t");
  return list;
}

// A dictionary { s = t; k = v } with `v` under `arrays` nested arrays, so the
// list nests `arrays + 1` containers deep.
std::string Nested(Form form, size_t arrays) {
  switch (form) {
    case Form::kXml: {
      std::string xml =
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>s</key><string>t</string><key>k</key>";
      for (size_t i = 0; i < arrays; ++i) xml += "<array>";
      xml += "<string>v</string>";
      for (size_t i = 0; i < arrays; ++i) xml += "</array>";
      return xml + "</dict></plist>";
    }
    case Form::kBinary: {
      BinaryListBuilder list = StartList(arrays + 5);
      for (size_t i = 0; i < arrays; ++i) list.Array({i + 5});
      list.Ascii("v");
      return list.Bytes();
    }
    case Form::kOpenStep:
      return "{ s = t; k = " + std::string(arrays, '(') + "v" + std::string(arrays, ')') + "; }";
  }
  return {};
}

// A list whose `k` is a chain of `arrays` arrays, each listing the next twice:
// a few bytes per level, Expanded(arrays) objects when expanded.
std::string Doubling(size_t arrays) {
  BinaryListBuilder list = StartList(arrays + 5);
  for (size_t i = 0; i < arrays; ++i) list.Array({i + 5, i + 5});
  list.Ascii("v");
  return list.Bytes();
}

// The dictionary and its three strings, then the chain: 1 + 2 * (the next).
uint64_t Expanded(size_t arrays) { return 4 + (uint64_t(1) << (arrays + 1)) - 1; }

// A list whose `k` is one array listing `t` `count` times: no container is
// shared, so it expands to fewer objects than it has bytes.
std::string ManyReferences(size_t count) {
  BinaryListBuilder list = StartList(5);
  list.Array(std::vector<uint64_t>(count, 3));
  return list.Bytes();
}

// How the bytes read as an info file (the count of its keys) and as a string
// table (the value of `s`: `t` when read, `s` when broken): "3 t" (two keys
// and the info URL) or "0 s".
std::string Read(const std::string &bytes) {
  TempTree tree;
  tree.Write("B.bundle/Info.plist", bytes);
  tree.Write("B.bundle/Localizable.strings", bytes);
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  if (!bundle) return "no bundle";
  Held<CFStringRef> value(CFBundleCopyLocalizedString(bundle.get(), CFSTR("s"), nullptr, nullptr));
  return std::to_string(CFDictionaryGetCount(CFBundleGetInfoDictionary(bundle.get()))) + " " +
         TextOf(value.get()).value_or("?");
}

constexpr const char *kRead = "3 t";
constexpr const char *kBroken = "0 s";

struct NestingCase {
  const char *name;
  Form form;
  size_t arrays;
  bool read;
};

const NestingCase kNesting[] = {
    {"XmlAtTheBound", Form::kXml, 255, true},           {"XmlOneTooDeep", Form::kXml, 256, false},
    {"BinaryAtTheBound", Form::kBinary, 255, true},     {"BinaryOneTooDeep", Form::kBinary, 256, false},
    {"OpenStepAtTheBound", Form::kOpenStep, 255, true}, {"OpenStepOneTooDeep", Form::kOpenStep, 256, false},
};

class NestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(NestingTest, DeeperThanTheBoundIsBroken) {
  EXPECT_EQ(Read(Nested(GetParam().form, GetParam().arrays)), GetParam().read ? kRead : kBroken);
}

INSTANTIATE_TEST_SUITE_P(Lists, NestingTest, ::testing::ValuesIn(kNesting),
                         [](const auto &info) { return std::string(info.param.name); });

// Far too deep for a recursive reader on a secondary thread's stack: refused
// before anything recurses, as an info file and as a string table.
TEST(HostileListTest, DeepNestingOnASmallStackIsRefused) {
  struct Case {
    const char *name;
    Form form;
    size_t arrays;
  };
  const Case cases[] = {
      {"xml", Form::kXml, 20000}, {"binary", Form::kBinary, 100000}, {"openstep", Form::kOpenStep, 100000}};
  for (const Case &c : cases) {
    const std::string bytes = Nested(c.form, c.arrays);
    std::string answer;
    ASSERT_TRUE(plist_test::RunOnStackOf(512 * 1024, [&] { answer = Read(bytes); }));
    EXPECT_EQ(answer, kBroken) << c.name;
    // What is read, at the bound, fits that stack too (libplist and the
    // conversion recurse per level).
    const std::string deepest = Nested(c.form, 255);
    ASSERT_TRUE(plist_test::RunOnStackOf(512 * 1024, [&] { answer = Read(deepest); }));
    EXPECT_EQ(answer, kRead) << c.name;
  }
}

TEST(HostileListTest, SharedReferencesCountAsOftenAsReached) {
  // Refused once the expansion passes the list's size: 5 levels fit, 6 do not.
  ASSERT_LE(Expanded(5), Doubling(5).size());
  ASSERT_GT(Expanded(6), Doubling(6).size());
  EXPECT_EQ(Read(Doubling(5)), kRead);
  EXPECT_EQ(Read(Doubling(6)), kBroken);
  // 40 levels (2^41 objects) in a few hundred bytes.
  const std::string huge = Doubling(40);
  EXPECT_LT(huge.size(), 512u);
  EXPECT_EQ(Read(huge), kBroken);
}

TEST(HostileListTest, ReferencesToSharedStringsAreReadUpToTheBound) {
  // Without shared containers only the fixed bound applies: with the array,
  // the dictionary and its three strings, 2^20 - 5 references make 2^20
  // objects and are read; one more is refused.
  const size_t most = (size_t(1) << 20) - 5;
  EXPECT_EQ(Read(ManyReferences(most)), kRead);
  const std::string tooMany = ManyReferences(most + 1);
  // Larger than its expansion, so only the fixed bound can refuse it.
  ASSERT_GT(tooMany.size(), (size_t(1) << 20) + 1);
  EXPECT_EQ(Read(tooMany), kBroken);
}

TEST(HostileListTest, BinaryStringsAreKeptExactlyOrRefused) {
  struct Case {
    const char *name;
    std::u16string text;
    bool read;
  };
  const Case cases[] = {
      {"pair", u"a\U0001F600b", true},
      {"lone high surrogate",
       u"a\xD800"
       u"b",
       false},
      {"lone low surrogate", u"\xDC00", false},
      {"high surrogate at the end", u"ab\xD83D", false},
  };
  for (const Case &c : cases) {
    BinaryListBuilder list(3);
    list.Dictionary({1}, {2});
    list.Ascii("k");
    list.Utf16(c.text);
    TempTree tree;
    tree.Write("B.bundle/Info.plist", list.Bytes());
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
    ASSERT_TRUE(bundle);
    CFTypeRef value = CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), CFSTR("k"));
    ASSERT_EQ(value != nullptr, c.read) << c.name;
    if (value != nullptr) {
      EXPECT_EQ(cftest::Units(static_cast<CFStringRef>(value)), c.text) << c.name;
    }
  }
}

TEST(HostileListTest, CyclesAreBroken) {
  for (uint64_t target : {4, 0}) {  // to itself, to the top
    BinaryListBuilder list = StartList(5);
    list.Array({target});
    EXPECT_EQ(Read(list.Bytes()), kBroken) << target;
  }
}

}  // namespace
