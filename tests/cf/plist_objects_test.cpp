// Which objects a property list makes. A binary list's objects are told apart
// by where they lie, as the framework tells them: an object reached twice, or
// two entries of the offset table naming one offset, give one object, in any
// order of the table. Equal keys in one dictionary: in binary the first stays
// with its value, in XML the later value wins. A value with no form (a UID)
// leaves its key out.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle_test_support.h"
#include "plist_test_support.h"

namespace {

using bundle_test::Held;
using bundle_test::TextOf;
using plist_test::BinaryListBuilder;

Held<CFTypeRef> ReadBytes(const std::string &bytes) {
  return Held<CFTypeRef>(CFStandInCreatePropertyListFromBytes(reinterpret_cast<const UInt8 *>(bytes.data()),
                                                              CFIndex(bytes.size())));
}

CFTypeRef ValueOf(const Held<CFTypeRef> &root, const char *key) {
  Held<CFStringRef> name(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
  return CFDictionaryGetValue(static_cast<CFDictionaryRef>(root.get()), name.get());
}

struct SharingCase {
  const char *name;
  std::string bytes;  // a dictionary of the keys a, b and (some) c
  std::string a, b, c;
  bool bIsA, cIsA;  // which values must be the very object of a's
};

// { a = v; b = <entry 4> }: entry 4 another "v", or naming where entry 3 lies.
std::string TwoValues(bool aliasFourth) {
  BinaryListBuilder list(5);
  list.Dictionary({1, 2}, {3, 4});
  list.Ascii("a");
  list.Ascii("b");
  list.Ascii("v");
  if (aliasFourth) {
    list.Alias(3);
  } else {
    list.Ascii("v");
  }
  return list.Bytes();
}

// { a = <4>; b = <5>; c = <6> }: entries 4 and 6 name one offset, which lies
// before entry 5's (`earlier`) or after it; the table is not in rising order.
std::string ThreeValues(bool earlier) {
  BinaryListBuilder list(7);
  list.Dictionary({1, 2, 3}, {4, 5, 6});
  list.Ascii("a");
  list.Ascii("b");
  list.Ascii("c");
  if (earlier) {
    list.Ascii("v");
    list.Ascii("w");
    list.Alias(4);
  } else {
    list.Alias(6);
    list.Ascii("w");
    list.Ascii("v");
  }
  return list.Bytes();
}

std::string OneObjectReachedTwice() {
  BinaryListBuilder list(4);
  list.Dictionary({1, 2}, {3, 3});
  list.Ascii("a");
  list.Ascii("b");
  list.Ascii("v");
  return list.Bytes();
}

std::vector<SharingCase> SharingCases() {
  return {
      {"OneObjectReachedTwice", OneObjectReachedTwice(), "v", "v", "", true, false},
      {"TwoObjectsOfOneText", TwoValues(false), "v", "v", "", false, false},
      {"TwoEntriesSideBySide", TwoValues(true), "v", "v", "", true, false},
      {"AnEntryNamingAnEarlierOffset", ThreeValues(true), "v", "w", "v", false, true},
      {"AnEntryNamingALaterOffset", ThreeValues(false), "v", "w", "v", false, true},
  };
}

class SharingTest : public ::testing::TestWithParam<SharingCase> {};

TEST_P(SharingTest, OneOffsetIsOneObject) {
  const SharingCase &c = GetParam();
  Held<CFTypeRef> root = ReadBytes(c.bytes);
  ASSERT_TRUE(root);
  ASSERT_EQ(CFGetTypeID(root.get()), CFDictionaryGetTypeID());
  CFTypeRef a = ValueOf(root, "a"), b = ValueOf(root, "b"), c3 = ValueOf(root, "c");
  EXPECT_EQ(TextOf(a), c.a);
  EXPECT_EQ(TextOf(b), c.b);
  EXPECT_EQ(a == b, c.bIsA);
  if (c.c.empty()) {
    EXPECT_EQ(c3, nullptr);
  } else {
    EXPECT_EQ(TextOf(c3), c.c);
    EXPECT_EQ(a == c3, c.cIsA);
  }
}

INSTANTIATE_TEST_SUITE_P(Binary, SharingTest, ::testing::ValuesIn(SharingCases()),
                         [](const auto &info) { return std::string(info.param.name); });

struct EqualKeysCase {
  const char *name;
  std::string bytes;  // a dictionary of two pairs, both of the key k
  const char *value;  // what k gives
};

std::string BinaryEqualKeys(bool oneKeyObject) {
  BinaryListBuilder list(5);
  list.Dictionary({1, oneKeyObject ? uint64_t(1) : uint64_t(2)}, {3, 4});
  list.Ascii("k");
  list.Ascii("k");
  list.Ascii("first");
  list.Ascii("second");
  return list.Bytes();
}

TEST(EqualKeysTest, BinaryKeepsTheFirstXmlTheLaterValue) {
  const EqualKeysCase cases[] = {
      {"binary, two key objects", BinaryEqualKeys(false), "first"},
      {"binary, one key object", BinaryEqualKeys(true), "first"},
      {"xml",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>first</string>"
       "<key>k</key><string>second</string></dict></plist>",
       "second"},
  };
  for (const EqualKeysCase &c : cases) {
    Held<CFTypeRef> root = ReadBytes(c.bytes);
    ASSERT_TRUE(root) << c.name;
    EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(root.get())), 1) << c.name;
    EXPECT_EQ(TextOf(ValueOf(root, "k")), c.value) << c.name;
  }
}

// { a = <a UID>; b = x }.
std::string BinaryUidValue() {
  BinaryListBuilder list(5);
  list.Dictionary({1, 2}, {3, 4});
  list.Ascii("a");
  list.Ascii("b");
  list.Uid(5);
  list.Ascii("x");
  return list.Bytes();
}

TEST(NoFormTest, AValueWithNoFormLeavesItsKeyOut) {
  const struct {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"binary", BinaryUidValue()},
      {"xml",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><dict><key>CF$UID</key>"
       "<integer>5</integer></dict><key>b</key><string>x</string></dict></plist>"},
  };
  for (const auto &c : cases) {
    Held<CFTypeRef> root = ReadBytes(c.bytes);
    ASSERT_TRUE(root) << c.name;
    CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(root.get());
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1) << c.name;
    EXPECT_FALSE(CFDictionaryContainsKey(dictionary, CFSTR("a"))) << c.name;
    EXPECT_EQ(TextOf(ValueOf(root, "b")), "x") << c.name;
  }
}

// Dictionaries opened and closed with nothing inside, alone and inside
// another: empty, and the pair around them kept.
TEST(EmptyDictTest, OpenAndClosedWithNothingInside) {
  Held<CFTypeRef> alone = ReadBytes("<plist><dict></dict></plist>");
  ASSERT_TRUE(alone);
  ASSERT_EQ(CFGetTypeID(alone.get()), CFDictionaryGetTypeID());
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(alone.get())), 0);
  Held<CFTypeRef> inner = ReadBytes("<plist><dict><key>a</key><dict> </dict></dict></plist>");
  ASSERT_TRUE(inner);
  CFTypeRef a = ValueOf(inner, "a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(CFGetTypeID(a), CFDictionaryGetTypeID());
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(a)), 0);
}

}  // namespace
