// One bundle object shared by many threads, each asking over and over for the
// same answers: every answer is right, and once the wrappers are gone each
// shared answer's retain count is back where it was (run under the
// sanitizers to see a race on the way).
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/bundle_host.h"
#include "support/bundle_tree.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 500;

struct SharedQuery {
  const char *method;
  const char *argument;  // null: none
  // The answer as the framework gives it to the test (+0 or +1, see `copied`).
  CFTypeRef (*direct)(CFBundleRef, CFStringRef);
  bool copied;
};

const SharedQuery kQueries[] = {
    {"Identifier", nullptr, [](CFBundleRef b, CFStringRef) -> CFTypeRef { return CFBundleGetIdentifier(b); },
     false},
    {"LocalizedString", "Hello",
     [](CFBundleRef b, CFStringRef key) -> CFTypeRef {
       return CFBundleCopyLocalizedString(b, key, nullptr, nullptr);
     },
     true},
    {"GetValueForInfoDictionaryKey", "CFBundleName",
     [](CFBundleRef b, CFStringRef key) -> CFTypeRef { return CFBundleGetValueForInfoDictionaryKey(b, key); },
     false},
};

TEST(SharedAnswerConcurrency, ThreadsOnOneBundleGetTheirAnswersAndLeaveEachCountAsItWas) {
  BundleTree tree;
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  hostsim::Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  auto bundleRef = host.refOf<CFBundleRef>(bundle);

  std::vector<hostsim::Object> arguments;
  std::vector<CFTypeRef> expected;
  std::vector<CFIndex> countsBefore;
  for (const SharedQuery &q : kQueries) {
    arguments.push_back(q.argument != nullptr ? host.wrapString(q.argument) : hostsim::Object());
    CFTypeRef answer = q.direct(bundleRef, host.refOf<CFStringRef>(arguments.back()));
    ASSERT_NE(answer, nullptr) << q.method;
    // The test's own copy goes: the bundle's table keeps the shared answer.
    if (q.copied) CFRelease(answer);
    expected.push_back(answer);
    countsBefore.push_back(CFGetRetainCount(answer));
  }

  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < std::size(kQueries); ++i) {
          std::vector<hostsim::Arg> args;
          if (kQueries[i].argument != nullptr) args.emplace_back(arguments[i]);
          hostsim::CallResult result = host->callMethod(bundle, kQueries[i].method, args);
          // The very object the framework hands out, not a copy of it.
          if (!result.ok() || !result.object || host->cfRef(result.object.get()) != expected[i]) ++wrong;
        }
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  for (size_t i = 0; i < std::size(kQueries); ++i)
    EXPECT_EQ(CFGetRetainCount(expected[i]), countsBefore[i]) << kQueries[i].method;

  arguments.clear();
  bundle.reset();
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
}

}  // namespace
