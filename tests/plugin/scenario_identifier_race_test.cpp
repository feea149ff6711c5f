// A bundle found by identifier while other threads make and drop it: what the
// lookup hands the plug-in must stay alive until the plug-in holds it (run
// under the sanitizers to see a use after free).
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/bundle_host.h"
#include "support/bundle_tree.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 2000;
// On a loaded machine a lookup may miss every live moment in kRounds: the
// threads go on (up to this many rounds) until one has met a live bundle.
constexpr int kMaxRounds = 50 * kRounds;

TEST(IdentifierLookupConcurrency, LookupsWhileOtherThreadsMakeAndDropTheBundle) {
  BundleTree tree;
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  CFStringRef expected = CFStringCreateWithCString(nullptr, tree.identifier().c_str(), kCFStringEncodingUTF8);
  // Each thread's own arguments, made before the threads start.
  std::vector<hostsim::Object> arguments;
  for (int i = 0; i < kThreads; ++i) {
    arguments.push_back(i % 2 == 0 ? host->newFolderItem(tree.path().string())
                                   : host.wrapString(tree.identifier().c_str()));
    ASSERT_TRUE(arguments.back());
  }
  std::atomic<int> wrong{0};
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds || (found.load() == 0 && round < kMaxRounds); ++round) {
        if (i % 2 == 0) {
          // Made and dropped at once: the last reference goes on this thread.
          hostsim::CallResult made = host->callGlobal("CreateBundleKQZ", {arguments[size_t(i)]});
          if (!made.ok() || !made.object) ++wrong;
          continue;
        }
        hostsim::CallResult lookup = host->callGlobal("GetBundleWithIdentifierKQZ", {arguments[size_t(i)]});
        if (!lookup.ok()) ++wrong;
        if (!lookup.object) continue;  // no live bundle at that moment
        ++found;
        hostsim::CallResult identifier = host->callMethod(lookup.object, "Identifier");
        const void *ref =
            identifier.ok() && identifier.object ? host->cfRef(identifier.object.get()) : nullptr;
        if (ref == nullptr || !CFEqual(ref, expected)) ++wrong;
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  CFRelease(expected);
  EXPECT_EQ(wrong.load(), 0);
  // The mix did reach the lookup of a live bundle.
  EXPECT_GT(found.load(), 0);
}

}  // namespace
