// The set of live bundles as bundles die in different orders: after every
// release, all bundles and look-ups by path and identifier show exactly the
// ones still alive.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::NewString;
using bundle_test::TempTree;

constexpr size_t kBundles = 12;

struct ReleaseOrder {
  const char *name;
  // Need not name every bundle: those left out stay alive to the end and are released in TearDown.
  // It must hold at least one index, since one test takes its front.
  std::vector<size_t> order;  // indexes of the bundles, in the order they die
};

// A different identifier for each index, so a look-up can have only one right answer.
std::string Identifier(size_t index) { return "org.kqz.order." + std::to_string(index); }
std::string Folder(size_t index) { return "B" + std::to_string(index) + ".bundle"; }

class BundleReleaseOrderTest : public ::testing::TestWithParam<ReleaseOrder> {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < kBundles; ++i) {
      tree_.Write(Folder(i) + "/Info.plist", bundle_test::InfoPlist({{"CFBundleIdentifier", Identifier(i)}}));
      bundles_.push_back(CreateBundleAt(tree_.Path(Folder(i))));
      ASSERT_NE(bundles_.back(), nullptr) << i;
      alive_.push_back(true);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < bundles_.size(); ++i) {
      if (alive_[i]) CFRelease(bundles_[i]);
    }
    CFBundleGetAllBundles();  // lets go of the last answer's retains
  }

  // Every check of the live set, after some bundles died.
  void ExpectOnlyTheLiveOnes(const std::string &when) {
    // This call has to come before the look-ups: the previous answer still retains a bundle
    // released since, and only asking again lets that bundle die.
    CFArrayRef all = CFBundleGetAllBundles();
    ASSERT_NE(all, nullptr);
    const CFRange range = CFRangeMake(0, CFArrayGetCount(all));
    for (size_t i = 0; i < kBundles; ++i) {
      if (!alive_[i]) continue;
      const CFIndex first = CFArrayGetFirstIndexOfValue(all, range, bundles_[i]);
      ASSERT_NE(first, kCFNotFound) << when << ", bundle " << i;
      // The entries after the hit: with 13 entries and a hit at index 4, 8 entries from index 5. A
      // hit on the last entry leaves an empty range.
      const CFRange rest = CFRangeMake(first + 1, range.length - first - 1);
      EXPECT_FALSE(CFArrayContainsValue(all, rest, bundles_[i])) << when << ", bundle " << i << " twice";
      Held<CFStringRef> id(NewString(Identifier(i)));
      EXPECT_EQ(CFBundleGetBundleWithIdentifier(id.get()), bundles_[i]) << when << ", bundle " << i;
      // Asking for a live path adds a retain to the same bundle; Held drops it again at the end of
      // each round, so the counts stay as they were.
      Held<CFBundleRef> again(CreateBundleAt(tree_.Path(Folder(i))));
      EXPECT_EQ(again.get(), bundles_[i]) << when << ", bundle " << i;
    }
    for (size_t i = 0; i < kBundles; ++i) {
      // Dead bundles are looked up by identifier only, because creating one at its path would
      // bring it back to life.
      if (alive_[i]) continue;
      Held<CFStringRef> id(NewString(Identifier(i)));
      EXPECT_EQ(CFBundleGetBundleWithIdentifier(id.get()), nullptr) << when << ", dead bundle " << i;
    }
  }

  TempTree tree_;
  std::vector<CFBundleRef> bundles_;
  // Once false, the pointer at the same index in bundles_ is stale and may not be used until a new
  // bundle replaces it.
  std::vector<bool> alive_;
};

TEST_P(BundleReleaseOrderTest, LiveSetStaysExactAfterEveryRelease) {
  for (size_t index : GetParam().order) {
    ASSERT_LT(index, kBundles);
    ASSERT_TRUE(alive_[index]);
    CFRelease(bundles_[index]);
    alive_[index] = false;
    ExpectOnlyTheLiveOnes("after releasing " + std::to_string(index));
  }
}

TEST_P(BundleReleaseOrderTest, DeadBundleIsMadeAfreshWhileOthersStay) {
  for (size_t index : GetParam().order) {
    CFRelease(bundles_[index]);
    alive_[index] = false;
  }
  const size_t reborn = GetParam().order.front();
  bundles_[reborn] = CreateBundleAt(tree_.Path(Folder(reborn)));
  ASSERT_NE(bundles_[reborn], nullptr);
  alive_[reborn] = true;
  // Checked before the live set is listed, as that array would add a retain of its own.
  EXPECT_EQ(CFGetRetainCount(bundles_[reborn]), 1);
  ExpectOnlyTheLiveOnes("after making bundle " + std::to_string(reborn) + " again");
}

// Scattered leaves 1, 2, 4, 6, 8 and 10 alive.
const ReleaseOrder kOrders[] = {
    {"FirstToLast", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {"LastToFirst", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {"MiddleOut", {6, 5, 7, 4, 8, 3, 9, 2, 10, 1, 11, 0}},
    {"Scattered", {3, 11, 0, 7, 5, 9}},
    {"OnlyTheLast", {11}},
};

INSTANTIATE_TEST_SUITE_P(Orders, BundleReleaseOrderTest, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<ReleaseOrder> &info) { return info.param.name; });

}  // namespace
