// Info files in XML and binary form become the info dictionary; broken ones
// give an empty dictionary.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>

#include "bundle_test_support.h"
#include "plist_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::TempTree;
using bundle_test::TextOf;

// One property list of every kind of value, made with libplist.
plist_t MakeSampleList() {
  // plist_dict_set_item and plist_array_append_item hand the item over to the container, so the
  // whole tree hangs from `root` and the inner nodes are not to be freed separately.
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string("org.kqz.sample"));
  plist_dict_set_item(root, "CFBundleVersion", plist_new_string("2.5.3d5"));
  plist_dict_set_item(root, "Count", plist_new_uint(42));
  plist_dict_set_item(root, "Ratio", plist_new_real(0.5));
  plist_dict_set_item(root, "Enabled", plist_new_bool(1));
  plist_dict_set_item(root, "Stamp", plist_new_date(86400, 0));
  // The length is passed because data has no terminator.
  plist_dict_set_item(root, "Blob", plist_new_data("\x01\x02\x03", 3));
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_string("first"));
  plist_array_append_item(list, plist_new_string("Grüße"));
  plist_dict_set_item(root, "List", list);
  plist_t nested = plist_new_dict();
  plist_dict_set_item(nested, "Inner", plist_new_string("value"));
  plist_dict_set_item(root, "Nested", nested);
  return root;
}

// Builds a fresh tree on each call. `binary` picks the form, so both forms hold the same values
// and one set of checks serves them.
std::string SampleBytes(bool binary) { return plist_test::ListBytes(MakeSampleList(), binary); }

// The parameter is the `binary` flag of SampleBytes.
class PlistInfoTest : public ::testing::TestWithParam<bool> {};

TEST_P(PlistInfoTest, EveryValueKindArrives) {
  TempTree tree;
  tree.Write("S.bundle/Info.plist", SampleBytes(GetParam()));
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("S.bundle")));
  ASSERT_TRUE(bundle);
  // A Get function gives a borrowed reference: the dictionary and the values taken from it stay
  // valid only while `bundle` is held.
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  ASSERT_NE(info, nullptr);
  // Nine keys of the file, plus the info URL and the numeric version.
  EXPECT_EQ(CFDictionaryGetCount(info), 11);

  EXPECT_EQ(TextOf(CFDictionaryGetValue(info, CFSTR("CFBundleIdentifier"))), "org.kqz.sample");
  SInt64 count = 0;
  CFTypeRef number = CFDictionaryGetValue(info, CFSTR("Count"));
  // The static_casts from CFTypeRef are unchecked, so a wrong type must stop the test here, before
  // the value is used as a number.
  ASSERT_EQ(CFGetTypeID(number), CFNumberGetTypeID());
  ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &count));
  EXPECT_EQ(count, 42);
  // The getter's result is not checked, but a failed read would leave 0 and miss 0.5, which a
  // double holds exactly.
  double ratio = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(info, CFSTR("Ratio"))), kCFNumberFloat64Type,
                   &ratio);
  EXPECT_DOUBLE_EQ(ratio, 0.5);
  // Booleans are shared constants, so comparing pointers is enough.
  EXPECT_EQ(CFDictionaryGetValue(info, CFSTR("Enabled")), kCFBooleanTrue);
  CFTypeRef date = CFDictionaryGetValue(info, CFSTR("Stamp"));
  ASSERT_EQ(CFGetTypeID(date), CFDateGetTypeID());
  // libplist and CFDate both count seconds from the start of 2001, so 86400, one day, arrives
  // without an offset.
  EXPECT_DOUBLE_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(date)), 86400.0);
  CFTypeRef blob = CFDictionaryGetValue(info, CFSTR("Blob"));
  ASSERT_EQ(CFGetTypeID(blob), CFDataGetTypeID());
  // Must hold before the last byte is read at index 2.
  ASSERT_EQ(CFDataGetLength(static_cast<CFDataRef>(blob)), 3);
  EXPECT_EQ(CFDataGetBytePtr(static_cast<CFDataRef>(blob))[2], 3);
  CFTypeRef list = CFDictionaryGetValue(info, CFSTR("List"));
  ASSERT_EQ(CFGetTypeID(list), CFArrayGetTypeID());
  ASSERT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(list)), 2);
  EXPECT_EQ(TextOf(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), 1)), "Grüße");
  CFTypeRef nested = CFDictionaryGetValue(info, CFSTR("Nested"));
  ASSERT_EQ(CFGetTypeID(nested), CFDictionaryGetTypeID());
  EXPECT_EQ(TextOf(CFDictionaryGetValue(static_cast<CFDictionaryRef>(nested), CFSTR("Inner"))), "value");

  // This key and CFBundleNumericVersion are not in the file; they are added while the bundle loads
  // it. Only the type of the URL is checked.
  CFTypeRef url = CFDictionaryGetValue(info, CFSTR("CFBundleInfoPlistURL"));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(CFGetTypeID(url), CFURLGetTypeID());
  SInt64 numeric = 0;
  CFTypeRef numericVersion = CFDictionaryGetValue(info, CFSTR("CFBundleNumericVersion"));
  ASSERT_NE(numericVersion, nullptr);
  CFNumberGetValue(static_cast<CFNumberRef>(numericVersion), kCFNumberSInt64Type, &numeric);
  // "2.5.3d5" packs to 02 for the major version, 5 and 3 as one digit each, 20 for the development
  // stage `d`, and 05 for the build.
  EXPECT_EQ(numeric, 0x02532005);
}

// Bool() yields false and true, and the lambda turns them into the suffixes Xml and Binary.
INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PlistInfoTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Binary" : "Xml";
                         });

// A bad info file must not keep the bundle from being created; it only leaves the bundle without
// information.
TEST(PlistInfoBrokenTest, BrokenFilesGiveAnEmptyDictionary) {
  const std::string xml = SampleBytes(false);
  const std::string binary = SampleBytes(true);
  struct Case {
    const char *name;
    std::optional<std::string> content;  // nothing: no file at all
  };
  // The truncated binary loses 12 bytes of the 32-byte trailer that ends such a list. The array
  // case is a well-formed list, refused because its root is not a dictionary. Strings with NUL
  // bytes need their explicit length, or they would end at the first NUL.
  const Case cases[] = {
      {"absent", std::nullopt},
      {"empty", std::string()},
      {"truncated xml", xml.substr(0, xml.size() / 2)},
      {"truncated binary", binary.substr(0, binary.size() - 12)},
      {"binary header only", std::string("bplist00")},
      {"garbage", std::string("\x00\xff\x13garbage{{{<<", 14)},
      {"root is an array",
       std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string>"
                   "</array></plist>")},
      {"a directory in its place", std::nullopt},
      {"binary offset table out of bounds",
       std::string(
           "bplist00\xd1\x01\x02\x51\x6b\x51\x76\x08\x0b\x0d\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00"
           "\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff",
           50)},
  };
  for (const Case &c : cases) {
    TempTree tree;
    // Made explicitly because the cases without content write nothing that would create it.
    tree.MakeDirectory("B.bundle");
    if (c.content) tree.Write("B.bundle/Info.plist", *c.content);
    // The name selects this step, so renaming the case means changing both places. Its content is
    // empty, so no file already sits at that path.
    if (std::string(c.name) == "a directory in its place") tree.MakeDirectory("B.bundle/Info.plist");
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
    ASSERT_TRUE(bundle) << c.name;
    CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
    ASSERT_NE(info, nullptr) << c.name;
    // Zero also means that the URL and numeric version, which a readable file gains, are not added
    // here.
    EXPECT_EQ(CFDictionaryGetCount(info), 0) << c.name;
    EXPECT_EQ(CFBundleGetIdentifier(bundle.get()), nullptr) << c.name;
    EXPECT_EQ(CFBundleGetVersionNumber(bundle.get()), 0u) << c.name;
  }
}

// A NUL character is a character like any other in a string or key, as in
// the framework (libplist, once behind these readers, aborted on one).
TEST(PlistInfoNulTest, NulCharactersAreKept) {
  // Bytes, key and value are std::string because a plain C string would end at the NUL under test.
  struct Case {
    const char *name;
    std::string bytes;
    std::string key;
    std::string value;
  };
  // The lengths count the embedded NULs and must follow any edit of the literals. Expected values
  // are UTF-8: in the last case `v` takes one byte, the accented letter two and the final NUL one,
  // 4 in all.
  const Case cases[] = {
      {"xml string",
       std::string("<?xml version=\"1.0\"?><plist><dict><key>k</key><string>a\0b</string>"
                   "</dict></plist>",
                   81),
       "k", std::string("a\0b", 3)},
      {"binary key",
       std::string(
           "bplist00\xd1\x01\x02\x53\x61\x00\x62\x51\x78\x08\x0b\x0f\x00\x00\x00\x00\x00\x00\x01\x01"
           "\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
           "\x11",
           52),
       std::string("a\0b", 3), "x"},
      {"binary UTF-16 value",
       std::string(
           "bplist00\xd1\x01\x02\x51\x6b\x63\x00\x76\x00\xe9\x00\x00\x08\x0b\x0d\x00\x00\x00\x00\x00\x00"
           "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
           "\x00\x00\x14",
           55),
       "k", std::string("v\xC3\xA9\0", 4)},
  };
  for (const Case &c : cases) {
    TempTree tree;
    tree.Write("B.bundle/Info.plist", c.bytes);
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
    ASSERT_TRUE(bundle) << c.name;
    // Built from a pointer and a length, since a key made from a C string would stop at "a" and
    // miss the entry "a\0b".
    Held<CFStringRef> key(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(c.key.data()),
                                                  CFIndex(c.key.size()), kCFStringEncodingUTF8, false));
    // The comparison covers the full length, so a value cut at its NUL fails.
    EXPECT_EQ(TextOf(CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle.get()), key.get())), c.value)
        << c.name;
  }
}

}  // namespace
