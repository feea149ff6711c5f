// A folder of thousands of entries, names long and short, platform variants
// among them: every name finds its own entry, a variant's plain name finds the
// variant, and no other name finds anything.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::NewString;
using bundle_test::PathOf;
using bundle_test::TempTree;

// Enough variants that their plain names need room beyond the names' own.
constexpr int kFiles = 3600;

// The i-th file's name without its type: every 97th is long, every 7th a
// variant (whose plain name has no file of its own, or, every 14th, one).
std::string NameOf(int i) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", i);
  const bool variant = i % 7 == 0;
  return (variant ? "v" : "n") + std::string(number) + std::string(i % 97 == 0 ? 200 : 0, 'x') +
         (variant ? "-macos" : "");
}

class LargeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("Many.bundle/Info.plist", bundle_test::InfoPlist({}));
    for (int i = 0; i < kFiles; ++i) tree_.Write("Many.bundle/" + NameOf(i) + ".dat", "");
    for (int i = 0; i < kFiles; i += 14) tree_.Write("Many.bundle/" + PlainOf(i) + ".dat", "");
    bundle_ = CreateBundleAt(tree_.Path("Many.bundle"));
    ASSERT_NE(bundle_, nullptr);
  }
  void TearDown() override {
    if (bundle_ != nullptr) CFRelease(bundle_);
  }
  static std::string PlainOf(int i) {
    std::string name = NameOf(i);
    return name.erase(name.find("-macos"), 6);
  }
  // The file name a lookup of `name`.dat finds; "" for none.
  std::string Found(const std::string &name) const {
    Held<CFStringRef> text(NewString(name.c_str()));
    Held<CFURLRef> url(CFBundleCopyResourceURL(bundle_, text.get(), CFSTR("dat"), nullptr));
    const std::string path = url ? PathOf(url.get()).value_or("?") : "";
    return path.substr(path.rfind('/') + 1);
  }

  TempTree tree_;
  CFBundleRef bundle_ = nullptr;
};

TEST_F(LargeFolderTest, EveryNameFindsItsOwnEntry) {
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(Found(NameOf(i)), NameOf(i) + ".dat") << i;
}

TEST_F(LargeFolderTest, VariantsTakeTheirPlainNames) {
  for (int i = 0; i < kFiles; i += 7) EXPECT_EQ(Found(PlainOf(i)), NameOf(i) + ".dat") << i;
}

TEST_F(LargeFolderTest, OtherNamesFindNothing) {
  for (int i = 0; i < kFiles; i += 13) {
    const std::string name = NameOf(i);
    for (const std::string &other :
         {name + "y", name.substr(0, name.size() - 1), "m" + name.substr(1), NameOf(i + kFiles)})
      EXPECT_EQ(Found(other), "") << other;
  }
}

}  // namespace
