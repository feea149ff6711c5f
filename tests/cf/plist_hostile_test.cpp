// Hostile property lists as info files and as string tables: nesting beyond
// the bound (also on a thread with a 512 KiB stack), shared references that
// expand without bound, cycles, binary strings that cannot be kept exactly,
// counts written in long integers, and quotes and brackets in XML tags.
#include <CFStandIn/Testing.h>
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

// The first objects of a binary list { s = t; k = <object 4> }, every count
// written in an integer of `countBytes` after the marker (0: the usual way).
BinaryListBuilder StartList(uint64_t objects, unsigned countBytes = 0) {
  BinaryListBuilder list(objects);
  list.LongCounts(countBytes);
  list.Dictionary({1, 2}, {3, 4});
  list.Ascii("s");
  list.Ascii("k");
  list.Ascii("t");
  return list;
}

// A dictionary { s = t; k = v } with `v` under `arrays` nested arrays, so the
// list nests `arrays + 1` containers deep.
std::string Nested(Form form, size_t arrays, unsigned countBytes = 0) {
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
      BinaryListBuilder list = StartList(arrays + 5, countBytes);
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
std::string Doubling(size_t arrays, unsigned countBytes = 0) {
  BinaryListBuilder list = StartList(arrays + 5, countBytes);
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

// A count may be written in an integer of 1, 2, 4, 8 or 16 bytes (of 16, the
// last 8 hold it): read as the framework reads it, and bounded all the same.
TEST(HostileListTest, LongCountsAreReadAndBounded) {
  for (unsigned bytes : {1u, 2u, 4u, 8u, 16u}) {
    BinaryListBuilder list = StartList(5, bytes);
    list.Array({3, 3, 3});
    TempTree tree;
    tree.Write("B.bundle/Info.plist", list.Bytes());
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
    ASSERT_TRUE(bundle);
    CFTypeRef items = CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), CFSTR("k"));
    ASSERT_NE(items, nullptr) << bytes;
    ASSERT_EQ(CFGetTypeID(items), CFArrayGetTypeID()) << bytes;
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(items)), 3) << bytes;
    EXPECT_EQ(TextOf(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(items), 2)), "t") << bytes;

    EXPECT_EQ(Read(Nested(Form::kBinary, 255, bytes)), kRead) << bytes;
    EXPECT_EQ(Read(Nested(Form::kBinary, 256, bytes)), kBroken) << bytes;
    EXPECT_EQ(Read(Doubling(5, bytes)), kRead) << bytes;
    EXPECT_EQ(Read(Doubling(40, bytes)), kBroken) << bytes;
  }
  // 200,000 levels and 2^41 objects behind 16-byte counts, on a secondary
  // thread's stack: refused, nothing recurses or expands.
  const std::string deep = Nested(Form::kBinary, 200000, 16);
  const std::string doubling = Doubling(40, 16);
  std::string deepAnswer, doublingAnswer;
  ASSERT_TRUE(plist_test::RunOnStackOf(512 * 1024, [&] {
    deepAnswer = Read(deep);
    doublingAnswer = Read(doubling);
  }));
  EXPECT_EQ(deepAnswer, kBroken);
  EXPECT_EQ(doublingAnswer, kBroken);
}

// A key with a NUL inside behind a 16-byte count (libplist aborted on it) is
// read with its NUL, as the framework keeps it.
TEST(HostileListTest, NulInALongCountedKeyIsKept) {
  BinaryListBuilder list(3);
  list.LongCounts(16);
  list.Dictionary({1}, {2});
  list.Ascii(std::string("a\0b", 3));
  list.Ascii("v");
  Held<CFTypeRef> root(CFStandInCreatePropertyListFromBytes(
      reinterpret_cast<const UInt8 *>(list.Bytes().data()), CFIndex(list.Bytes().size())));
  ASSERT_TRUE(root);
  Held<CFStringRef> key(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>("a\0b"), 3,
                                                kCFStringEncodingUTF8, false));
  EXPECT_EQ(TextOf(CFDictionaryGetValue(static_cast<CFDictionaryRef>(root.get()), key.get())), "v");
}

// An XML tag ends at its first '>', whatever quotes come before it, and a
// DOCTYPE with '[' before its '>' breaks the list: no quote or bracket can
// hide the nesting from the bound. In UTF-8 and UTF-16, as info files and
// tables, on a secondary thread's stack.
TEST(HostileListTest, QuotesAndBracketsInTagsHideNothing) {
  struct Case {
    const char *name;
    std::string doctype;
    std::string firstArray;  // the first array's open tag
    size_t arrays;
    const char *closer;  // text after the depth: where a quote or bracket would end
    const char *answer;
  };
  const Case cases[] = {
      {"apostrophe at the bound", "", "<array a='>", 255, "'", kRead},
      {"apostrophe hiding depth", "", "<array a='>", 100000, "'", kBroken},
      {"quote hiding depth", "", "<array a=\">", 100000, "\"", kBroken},
      {"attribute", "", "<array a=\"1\">", 3, "x", kRead},
      {"quoted bracket in DOCTYPE", "<!DOCTYPE plist \"[\">", "<array>", 100000, "]", kBroken},
      {"bracket in DOCTYPE, shallow", "<!DOCTYPE plist \"[\">", "<array>", 1, "]", kBroken},
      {"DOCTYPE", "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\">", "<array>", 1, "x",
       kRead},
  };
  for (const Case &c : cases) {
    std::string xml = "<?xml version=\"1.0\"?>" + c.doctype +
                      "<plist version=\"1.0\"><dict><key>s</key><string>t</string><key>k</key>" +
                      c.firstArray;
    for (size_t i = 1; i < c.arrays; ++i) xml += "<array>";
    xml += std::string("<string>") + c.closer + "</string>";
    for (size_t i = 0; i < c.arrays; ++i) xml += "</array>";
    xml += "</dict></plist>";
    for (bool wide : {false, true}) {
      const std::string bytes = wide ? bundle_test::Utf16Bytes(xml, false) : xml;
      std::string answer;
      ASSERT_TRUE(plist_test::RunOnStackOf(512 * 1024, [&] { answer = Read(bytes); }));
      EXPECT_EQ(answer, c.answer) << c.name << (wide ? " (UTF-16)" : "");
    }
  }
}

// Any "bplist0" and one more character is the binary form; other headers are
// text (and then no sound list).
TEST(HostileListTest, BinaryHeaders) {
  const struct {
    const char *header;
    const char *answer;
  } cases[] = {{"bplist00", kRead},
               {"bplist01", kRead},
               {"bplist0?", kRead},
               {"bplist10", kBroken},
               {"bplistxx", kBroken}};
  for (const auto &c : cases) {
    BinaryListBuilder list = StartList(5);
    list.Header(c.header);
    list.Ascii("v");
    EXPECT_EQ(Read(list.Bytes()), c.answer) << c.header;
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
