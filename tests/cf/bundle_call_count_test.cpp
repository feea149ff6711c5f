// Call counting: a bundle function counts as one call of itself, whatever the
// stand-in calls inside it, so tests of callers can count their own calls.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "bundle_test_support.h"

namespace {

using bundle_test::Held;

TEST(BundleCallCountTest, EachCallCountsOnceUnderItsOwnName) {
  bundle_test::LocaleGuard locale("de_DE.UTF-8");
  bundle_test::TempTree tree;
  tree.Write("K.app/Contents/Info.plist",
             bundle_test::InfoPlist({{"CFBundleIdentifier", "org.kqz.count"}, {"CFBundleVersion", "1.2"}}));
  // The German tables match the locale set above, giving the string and name lookups real files to
  // find.
  tree.Write("K.app/Contents/Resources/de.lproj/Localizable.strings", "\"k\" = \"v\";");
  tree.Write("K.app/Contents/Resources/de.lproj/InfoPlist.strings", "CFBundleName = \"N\";");
  tree.Write("K.app/Contents/Resources/a.txt", "a");
  Held<CFURLRef> url(bundle_test::NewDirectoryUrl(tree.Path("K.app")));
  CFBundleRef bundle = nullptr;
  struct Case {
    const char *function;
    std::function<void()> call;
  };
  // The order matters: the first entry creates the bundle that later closures use through their
  // reference to the variable.
  const Case cases[] = {
      {"CFBundleCreate", [&] { bundle = CFBundleCreate(nullptr, url.get()); }},
      {"CFBundleGetIdentifier", [&] { CFBundleGetIdentifier(bundle); }},
      {"CFBundleGetVersionNumber", [&] { CFBundleGetVersionNumber(bundle); }},
      {"CFBundleGetValueForInfoDictionaryKey",
       [&] { CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleNameKey); }},
      {"CFBundleCopyLocalizedString",
       [&] { CFRelease(CFBundleCopyLocalizedString(bundle, CFSTR("k"), nullptr, nullptr)); }},
      {"CFBundleCopyResourceURL",
       [&] { CFRelease(CFBundleCopyResourceURL(bundle, CFSTR("a"), CFSTR("txt"), nullptr)); }},
      {"CFBundleCopyResourceURLsOfType",
       [&] { CFRelease(CFBundleCopyResourceURLsOfType(bundle, nullptr, nullptr)); }},
      {"CFBundleCopyExecutableURL", [&] { Held<CFURLRef> none(CFBundleCopyExecutableURL(bundle)); }},
      {"CFBundleGetPackageInfo", [&] { CFBundleGetPackageInfo(bundle, nullptr, nullptr); }},
      {"CFBundleGetMainBundle", [&] { CFBundleGetMainBundle(); }},
      {"CFBundleGetBundleWithIdentifier", [&] { CFBundleGetBundleWithIdentifier(CFSTR("org.kqz.count")); }},
  };
  for (const Case &c : cases) {
    CFStandInResetCallCounts();
    c.call();
    const long own = CFStandInCallCount(c.function);
    const long total = CFStandInTotalCallCount();
    // The test's own CFRelease of a result is one more call.
    EXPECT_EQ(own, 1) << c.function;
    // CFBundleCopyResourceURL with its release gives own 1 and total 2; CFBundleGetIdentifier
    // gives 1 and 1.
    EXPECT_LE(total, 2) << c.function;
    EXPECT_EQ(total - own, CFStandInCallCount("CFRelease")) << c.function;
    // The std::string makes this a comparison of text, not of pointers. The assertion ends the
    // test before a later entry can use a null bundle.
    if (c.function == std::string("CFBundleCreate")) {
      ASSERT_NE(bundle, nullptr);
    }
  }
  CFRelease(bundle);
}

}  // namespace

namespace {

// Calls made on other threads count too, those of threads that have ended
// included, and a reset sets every thread's count back.
TEST(BundleCallCountTest, CountsTheCallsOfEveryThread) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 1000;
  CFStandInResetCallCounts();
  std::atomic<int> done{0};
  std::atomic<bool> finish{false};
  std::vector<std::thread> alive;
  for (int t = 0; t < kThreads; ++t) {
    alive.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i) CFStringGetTypeID();
      // Raised only after the thread's last call, so done reaching 4 means all 4000 calls are
      // made. The thread then spins to stay alive while its count is read.
      ++done;
      while (!finish) std::this_thread::yield();
    });
  }
  while (done < kThreads) std::this_thread::yield();
  EXPECT_EQ(CFStandInCallCount("CFStringGetTypeID"), kThreads * kCalls) << "threads still alive";
  // The threads are still alive but make no more calls, so the zero below shows that the reset
  // reached their counts as well.
  CFStandInResetCallCounts();
  EXPECT_EQ(CFStandInCallCount("CFStringGetTypeID"), 0);
  CFStringGetTypeID();
  finish = true;
  for (std::thread &thread : alive) thread.join();
  std::thread([] { CFStringGetTypeID(); }).join();
  // One call came from this thread after the reset and one from a thread already joined, which
  // makes 2.
  EXPECT_EQ(CFStandInCallCount("CFStringGetTypeID"), 2) << "after the threads ended";
  EXPECT_EQ(CFStandInTotalCallCount(), 2);
}

}  // namespace
