// Info files and string tables of any size are read (past the 16 MiB once
// refused), and a file that is not read says why in the log.
#include <CFStandIn/Platform.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle_test_support.h"
#include "log_capture.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::TempTree;
using bundle_test::TextOf;

// 16 << 20 is 16,777,216, so this is 16,781,312 bytes: the filler alone passes the mark, before
// any markup is added around it.
constexpr size_t kPastTheOldCap = (size_t(16) << 20) + 4096;

TEST(PlistSizeTest, LargeInfoFilesAndTablesAreRead) {
  // One key whose string value makes the file larger than 16 MiB.
  const std::string filler(kPastTheOldCap, 'x');
  TempTree tree;
  tree.Write(
      "B.bundle/Contents/Info.plist",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>org.kqz.big"
      "</string><key>Filler</key><string>" +
          filler + "</string></dict></plist>");
  // The greeting stands after the filler, so finding it proves that the table was read past the
  // large value to its end.
  tree.Write("B.bundle/Contents/Resources/Localizable.strings",
             "\"filler\" = \"" + filler + "\";\n\"greeting\" = \"Hello\";\n");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(TextOf(CFBundleGetIdentifier(bundle.get())), "org.kqz.big");
  Held<CFStringRef> value(CFBundleCopyLocalizedString(bundle.get(), CFSTR("greeting"), nullptr, nullptr));
  EXPECT_EQ(TextOf(value.get()), "Hello");
}

class PlistLogTest : public cftest::LogCaptureTest {};

TEST_F(PlistLogTest, UnreadFilesSayWhy) {
  struct Case {
    const char *file;
    std::string content;
    const char *reason;  // part of the message
  };
  const Case cases[] = {
      {"Contents/Info.plist",
       "<?xml version=\"1.0\"?>\n<plist>\n<dict><key>k</key><integer>1x</integer></dict></plist>",
       "an unknown character in <integer> on line 3"},
      {"Contents/Info.plist", "<plist><array><string>a</string></array></plist>",
       "the root is not a dictionary"},
      {"Contents/Info.plist", "bplist00 and then nothing sound", "binary data is corrupt"},
      {"Contents/Resources/Localizable.strings", "\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";\n",
       "syntax error on line 3"},
      {"Contents/Resources/Localizable.stringsdict", "\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";\n",
       "syntax error on line 3"},
  };
  for (const Case &c : cases) {
    // One fixture serves all the cases, so messages left from the case before would break the
    // count of one below.
    messages_.clear();
    TempTree tree;
    tree.Write(std::string("B.bundle/") + c.file, c.content);
    Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
    ASSERT_TRUE(bundle);
    // Both readers run for each case, whichever file it writes, so the count of one also shows
    // that the absent other file logs nothing and that a bad file is reported once.
    CFBundleGetInfoDictionary(bundle.get());
    Held<CFStringRef> value(CFBundleCopyLocalizedString(bundle.get(), CFSTR("a"), nullptr, nullptr));
    // This must stop the test on failure, because messages_[0] is read next.
    ASSERT_EQ(messages_.size(), 1u) << c.file;
    // The message has to name the full path as well as the reason.
    EXPECT_NE(messages_[0].find(tree.Path("B.bundle/") + c.file), std::string::npos) << messages_[0];
    EXPECT_NE(messages_[0].find(c.reason), std::string::npos) << messages_[0];
  }
  // A sound bundle logs nothing.
  messages_.clear();
  TempTree tree;
  tree.Write("B.bundle/Contents/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", "x"}}));
  tree.Write("B.bundle/Contents/Resources/Localizable.strings", "\"a\" = \"1\";");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("B.bundle")));
  Held<CFStringRef> value(CFBundleCopyLocalizedString(bundle.get(), CFSTR("a"), nullptr, nullptr));
  EXPECT_EQ(TextOf(value.get()), "1");
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
