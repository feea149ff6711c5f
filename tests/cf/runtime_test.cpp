// The runtime: retain counting, null arguments, the live-object count, call
// counters, and retain/release and counting from many threads at once.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "cf_test_support.h"

using cftest::Held;

namespace {

TEST(Retain, CountsUpAndDownAndFreesAtZero) {
  // A baseline is taken instead of expecting zero, so objects that were alive before the test do
  // not matter.
  const long live = CFStandInLiveObjectCount();
  CFStringRef string = cftest::NewString("counted");
  EXPECT_EQ(CFStandInLiveObjectCount(), live + 1);
  EXPECT_EQ(CFGetRetainCount(string), 1);
  EXPECT_EQ(CFRetain(string), string);
  EXPECT_EQ(CFGetRetainCount(string), 2);
  CFRelease(string);
  EXPECT_EQ(CFGetRetainCount(string), 1);
  // This gives up the last reference. The string must not be touched afterwards, so only the live
  // count can show that it was freed.
  CFRelease(string);
  EXPECT_EQ(CFStandInLiveObjectCount(), live);
}

TEST(Retain, ContainersFreeWhatTheyHold) {
  const long live = CFStandInLiveObjectCount();
  {
    Held<CFMutableDictionaryRef> outer(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks));
    Held<CFMutableArrayRef> inner(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    Held<CFURLRef> url(CFURLCreateWithString(nullptr, CFSTR("file:///x"), nullptr));
    // The array takes its own reference to the URL, and the dictionary below takes one to the
    // array. When the block ends, url and inner give up theirs first and both objects live on;
    // releasing outer then frees the dictionary, the array and the URL in turn.
    CFArrayAppendValue(inner.get(), url.get());
    CFDictionarySetValue(outer.get(), CFSTR("list"), inner.get());
    EXPECT_GT(CFStandInLiveObjectCount(), live);
  }
  EXPECT_EQ(CFStandInLiveObjectCount(), live);
}

TEST(Retain, NullArgumentsNeverCrash) {
  CFRelease(nullptr);
  EXPECT_EQ(CFRetain(nullptr), nullptr);
  EXPECT_EQ(CFGetRetainCount(nullptr), 0);
  EXPECT_EQ(CFGetTypeID(nullptr), 0u);
  // Two nulls do not count as equal, although the pointers are the same.
  EXPECT_FALSE(CFEqual(nullptr, nullptr));
  EXPECT_FALSE(CFEqual(CFSTR("a"), nullptr));
  EXPECT_EQ(CFHash(nullptr), 0u);
  EXPECT_EQ(CFCopyDescription(nullptr), nullptr);
}

TEST(Retain, EqualityNeedsTheSameType) {
  // The string "1" and the number 1 look alike as text, so only the type can make CFEqual say no.
  // The description of a string is its bare text.
  Held<CFStringRef> string(cftest::NewString("1"));
  const int one = 1;
  Held<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberIntType, &one));
  EXPECT_FALSE(CFEqual(string.get(), number.get()));
  EXPECT_TRUE(CFEqual(string.get(), string.get()));
  Held<CFStringRef> description(CFCopyDescription(string.get()));
  EXPECT_EQ(cftest::Utf8(description.get()), "1");
}

TEST(CallCounts, CountPerFunctionAndReset) {
  // The counters also hold calls made before this test, so they are cleared before anything is
  // measured.
  CFStandInResetCallCounts();
  EXPECT_EQ(CFStandInTotalCallCount(), 0);
  CFStringRef string =
      CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>("ab"), 2, kCFStringEncodingUTF8, true);
  CFRetain(string);
  CFRelease(string);
  // Creation and CFRetain made two references, so this second release frees the string and leaves
  // nothing behind.
  CFRelease(string);
  CFGetTypeID(kCFNull);
  CFNullGetTypeID();
  (void)CFSTR("uncounted: a constant is not a call");
  EXPECT_EQ(CFStandInCallCount("CFStringCreateWithBytes"), 1);
  EXPECT_EQ(CFStandInCallCount("CFRetain"), 1);
  EXPECT_EQ(CFStandInCallCount("CFRelease"), 2);
  EXPECT_EQ(CFStandInCallCount("CFGetTypeID"), 1);
  EXPECT_EQ(CFStandInCallCount("CFNullGetTypeID"), 1);
  EXPECT_EQ(CFStandInCallCount("CFURLCreateWithString"), 0);
  // A name that was never called, an unknown name and null all answer 0 instead of failing.
  EXPECT_EQ(CFStandInCallCount("NoSuchFunction"), 0);
  EXPECT_EQ(CFStandInCallCount(nullptr), 0);
  // One create, one retain, two releases and two type queries make 6; the CFSTR line adds nothing.
  EXPECT_EQ(CFStandInTotalCallCount(), 6);
  CFStandInResetCallCounts();
  EXPECT_EQ(CFStandInCallCount("CFRelease"), 0);
  EXPECT_EQ(CFStandInTotalCallCount(), 0);
}

TEST(CallCounts, InternalWorkIsNotCounted) {
  Held<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  // The reset follows the creation of the array so that this setup call stays out of the total.
  CFStandInResetCallCounts();
  CFArrayAppendValue(array.get(), CFSTR("x"));  // retains through the callbacks
  Held<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp"), kCFURLPOSIXPathStyle, true));
  EXPECT_EQ(CFStandInCallCount("CFRetain"), 0);
  EXPECT_EQ(CFStandInCallCount("CFStringCreateWithBytes"), 0);
  EXPECT_EQ(CFStandInCallCount("CFURLCreateWithFileSystemPath"), 1);
  // The two are the append and the URL creation. The total is read before the Held objects go out
  // of scope, so their clean-up cannot affect it.
  EXPECT_EQ(CFStandInTotalCallCount(), 2);
}

TEST(Threads, RetainReleaseAndCountingFromManyThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 5000;
  Held<CFStringRef> shared(cftest::NewString("shared"));
  // The baseline and the reset come after the shared string is made, so its creation is in neither
  // the expected live count nor the call counts.
  const long live = CFStandInLiveObjectCount();
  CFStandInResetCallCounts();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < kRounds; ++i) {
        // The reference held by shared stays in place throughout, so the count cannot reach zero
        // between one thread's retain and release. A lost update would show as a final count other
        // than 1.
        CFRetain(shared.get());
        CFStringRef own = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar *>(u"t"), 1);
        CFRelease(own);
        CFRelease(shared.get());
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(CFGetRetainCount(shared.get()), 1);
  EXPECT_EQ(CFStandInLiveObjectCount(), live);
  EXPECT_EQ(CFStandInCallCount("CFRetain"), kThreads * kRounds);
  // Each round releases twice, once for its own string and once for the shared one: 2 * 8 * 5000 =
  // 80000, against 40000 retains and 40000 creations.
  EXPECT_EQ(CFStandInCallCount("CFRelease"), 2 * kThreads * kRounds);
  EXPECT_EQ(CFStandInCallCount("CFStringCreateWithCharacters"), kThreads * kRounds);
}

TEST(Threads, ConstantsAndTypeIDsFromManyThreadsAgree) {
  // Both vectors get their full size up front and each thread writes only its own slot, so the
  // threads need no lock. The results are read after the joins.
  std::vector<CFStringRef> constants(8);
  std::vector<CFTypeID> ids(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < constants.size(); ++t) {
    // The index is captured by value because the loop changes t while the threads run; the vectors
    // outlive the threads and can be captured by reference.
    threads.emplace_back([&, t] {
      constants[t] = CFSTR("KQZ constant made by racing threads");
      ids[t] = CFBagGetTypeID();
    });
  }
  for (std::thread &thread : threads) thread.join();
  for (size_t t = 1; t < constants.size(); ++t) {
    // Pointer equality is required: threads asking for the same text at the same time must all end
    // up with one object.
    EXPECT_EQ(constants[t], constants[0]);
    EXPECT_EQ(ids[t], ids[0]);
  }
}

}  // namespace
