// Many threads creating, releasing and reading the same bundle: the registry
// never hands out a dying bundle and tables are read safely (run under the
// sanitizers to see a race).
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bundle_test_support.h"

namespace {

using bundle_test::CreateBundleAt;
using bundle_test::Held;
using bundle_test::NewString;
using bundle_test::TempTree;
using bundle_test::TextOf;

TEST(BundleConcurrencyTest, CreateReleaseAndReadFromManyThreads) {
  bundle_test::LocaleGuard locale("de_DE.UTF-8");
  TempTree tree;
  tree.Write("M.app/Contents/Info.plist",
             bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.threads"}}));
  tree.Write("M.app/Contents/Resources/de.lproj/Localizable.strings", "\"hello\" = \"Hallo\";");
  tree.Write("M.app/Contents/Resources/de.lproj/InfoPlist.strings", "CFBundleName = \"Faden\";");
  const std::string path = tree.Path("M.app");
  constexpr int kThreads = 8;
  constexpr int kRounds = 3000;  // enough churn for a resurrected bundle to show under ASan
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        // Every round drops the last reference somewhere while others look the bundle up.
        Held<CFBundleRef> bundle(CreateBundleAt(path));
        if (!bundle) {
          ++wrong;
          continue;
        }
        Held<CFStringRef> hello(CFBundleCopyLocalizedString(bundle.get(), CFSTR("hello"), nullptr, nullptr));
        if (TextOf(hello.get()) != "Hallo") ++wrong;
        if (TextOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleNameKey)) != "Faden") ++wrong;
        if (TextOf(CFBundleGetIdentifier(bundle.get())) != "org.kqz.threads") ++wrong;
        if (round % 50 == 0) CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.threads"));
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(BundleConcurrencyTest, SharedBundleReadsItsTablesOnce) {
  TempTree tree;
  tree.Write("S.bundle/Localizable.strings", "\"a\" = \"1\";");
  tree.Write("S.bundle/Other.strings", "\"b\" = \"2\";");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("S.bundle")));
  ASSERT_TRUE(bundle);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        Held<CFStringRef> a(
            CFBundleCopyLocalizedString(bundle.get(), CFSTR("a"), nullptr, CFSTR("Localizable")));
        Held<CFStringRef> b(CFBundleCopyLocalizedString(bundle.get(), CFSTR("b"), nullptr, CFSTR("Other")));
        if (TextOf(a.get()) != "1" || TextOf(b.get()) != "2") ++wrong;
        // Folders are read once, on first use, whichever thread gets there first.
        Held<CFArrayRef> tables(CFBundleCopyResourceURLsOfType(bundle.get(), CFSTR("strings"), nullptr));
        if (!tables || CFArrayGetCount(tables.get()) != 2) ++wrong;
        Held<CFURLRef> other(
            CFBundleCopyResourceURL(bundle.get(), CFSTR("Other"), CFSTR("strings"), nullptr));
        if (!other) ++wrong;
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // Kept: a table changed on disk after the first read is not read again.
  tree.Write("S.bundle/Localizable.strings", "\"a\" = \"changed\";");
  Held<CFStringRef> a(CFBundleCopyLocalizedString(bundle.get(), CFSTR("a"), nullptr, nullptr));
  EXPECT_EQ(TextOf(a.get()), "1");
}

// Many tables, first read by several threads at once, each thread its own
// share: each answer is its own table's while the kept tables grow, and every
// table is kept.
TEST(BundleConcurrencyTest, ManyTablesReadAtOnce) {
  constexpr int kTables = 200;
  TempTree tree;
  for (int i = 0; i < kTables; ++i)
    tree.Write("M.bundle/T" + std::to_string(i) + ".strings", "\"k\" = \"" + std::to_string(i) + "\";");
  Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("M.bundle")));
  ASSERT_TRUE(bundle);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < kTables; i += 8) {
        Held<CFStringRef> name(NewString("T" + std::to_string(i)));
        Held<CFStringRef> got(CFBundleCopyLocalizedString(bundle.get(), CFSTR("k"), nullptr, name.get()));
        if (TextOf(got.get()) != std::to_string(i)) ++wrong;
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // Each was kept: changed on disk now, none is read again.
  for (int i = 0; i < kTables; ++i)
    tree.Write("M.bundle/T" + std::to_string(i) + ".strings", "\"k\" = \"new\";");
  for (int i = 0; i < kTables; ++i) {
    Held<CFStringRef> name(NewString("T" + std::to_string(i)));
    Held<CFStringRef> got(CFBundleCopyLocalizedString(bundle.get(), CFSTR("k"), nullptr, name.get()));
    EXPECT_EQ(TextOf(got.get()), std::to_string(i));
  }
}

// Bundles made and let go on some threads while others list all bundles:
// every bundle listed is a whole live bundle (one whose last release is under
// way is never handed out), and a thread's answer keeps its bundles alive
// until that thread asks again.
TEST(BundleConcurrencyTest, AllBundlesWhileBundlesComeAndGo) {
  constexpr int kMakers = 4;
  constexpr int kListers = 4;
  constexpr int kBundlesEach = 8;
  constexpr int kRounds = 100;
  TempTree tree;
  for (int i = 0; i < kMakers * kBundlesEach; ++i) {
    tree.Write("C" + std::to_string(i) + ".bundle/Info.plist",
               bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.churn." + std::to_string(i)}}));
  }
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kMakers; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kBundlesEach; ++i) {
          const int index = t * kBundlesEach + i;
          Held<CFBundleRef> bundle(CreateBundleAt(tree.Path("C" + std::to_string(index) + ".bundle")));
          if (!bundle) ++wrong;
        }
      }
    });
  }
  for (int t = 0; t < kListers; ++t) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        CFArrayRef all = CFBundleGetAllBundles();
        if (all == nullptr || CFArrayGetCount(all) < 1) ++wrong;
        for (CFIndex i = 0; all != nullptr && i < CFArrayGetCount(all); ++i) {
          auto each = static_cast<CFBundleRef>(const_cast<void *>(CFArrayGetValueAtIndex(all, i)));
          if (CFGetTypeID(each) != CFBundleGetTypeID() || CFGetRetainCount(each) < 1) ++wrong;
          Held<CFURLRef> url(CFBundleCopyBundleURL(each));
          if (!url) ++wrong;
        }
        // Leaves the makers room where threads take turns (under valgrind).
        std::this_thread::yield();
      }
      // The thread's last answer goes when the thread ends.
    });
  }
  for (int t = 0; t < kMakers; ++t) threads[size_t(t)].join();
  stop = true;
  for (size_t t = kMakers; t < threads.size(); ++t) threads[t].join();
  EXPECT_EQ(wrong.load(), 0);
  for (int i = 0; i < kMakers * kBundlesEach; ++i) {
    Held<CFStringRef> id(NewString("org.kqz.churn." + std::to_string(i)));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(id.get()), nullptr) << i << " outlived every holder";
  }
}

}  // namespace
