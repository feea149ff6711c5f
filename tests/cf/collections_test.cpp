// Arrays and dictionaries: what their callbacks retain and release, lookups
// by equality, insertion order, and the mutating calls.
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <vector>

#include "cf_test_support.h"

using cftest::Held;
using cftest::NewString;

namespace {

TEST(Array, TypeCallbacksRetainAndReleaseValues) {
  Held<CFStringRef> value(NewString("v"));
  {
    // The same object twice: the array retains per slot, not per distinct value, so the count is 1
    // for `value` plus 2 for the slots, 3 in all.
    const void *values[] = {value.get(), value.get()};
    Held<CFArrayRef> array(CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks));
    EXPECT_EQ(CFGetRetainCount(value.get()), 3);
    EXPECT_EQ(CFArrayGetCount(array.get()), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 1), value.get());
    // Index 2 is one past the end and -1 lies before the start; both give null.
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 2), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), -1), nullptr);
  }
  // The array was released at the end of the inner block and gave back both of its references.
  EXPECT_EQ(CFGetRetainCount(value.get()), 1);
}

// With null callbacks the array neither retains nor compares by content. That is what lets it hold
// the address of an int, on which a CFRetain would fail.
TEST(Array, NullCallbacksHoldPlainPointers) {
  Held<CFStringRef> value(NewString("v"));
  int plain = 0;
  const void *values[] = {value.get(), &plain};
  Held<CFArrayRef> array(CFArrayCreate(nullptr, values, 2, nullptr));
  EXPECT_EQ(CFGetRetainCount(value.get()), 1);
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 1), &plain);
  // Without an equality callback only the same pointer matches.
  Held<CFStringRef> equal(NewString("v"));
  EXPECT_FALSE(CFArrayContainsValue(array.get(), CFRangeMake(0, 2), equal.get()));
  EXPECT_TRUE(CFArrayContainsValue(array.get(), CFRangeMake(0, 2), value.get()));
}

// Follows one array through its edits and checks the retain counts on the way. After the insertion
// it holds b, a, b, so b counts 3: the test's own reference and two slots.
TEST(Array, MutableArrayEditsAndFindsByEquality) {
  Held<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  Held<CFStringRef> a(NewString("a"));
  Held<CFStringRef> b(NewString("b"));
  CFArrayAppendValue(array.get(), a.get());
  CFArrayAppendValue(array.get(), b.get());
  CFArrayInsertValueAtIndex(array.get(), 0, b.get());
  EXPECT_EQ(CFArrayGetCount(array.get()), 3);
  EXPECT_EQ(CFGetRetainCount(b.get()), 3);
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get(), CFRangeMake(0, 3), CFSTR("a")), 1);
  // The range covers index 0 alone, which holds b, so the a at index 1 is not seen.
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get(), CFRangeMake(0, 1), CFSTR("a")), kCFNotFound);
  EXPECT_FALSE(CFArrayContainsValue(array.get(), CFRangeMake(0, 9), CFSTR("a"))) << "a range past the end";
  // Replacing releases the old value: the array is now a, a, b, and b drops from 3 to 2.
  CFArraySetValueAtIndex(array.get(), 0, a.get());
  EXPECT_EQ(CFGetRetainCount(b.get()), 2);
  CFArrayRemoveValueAtIndex(array.get(), 2);
  // Index 7 is past the end, so nothing is removed; the array stays a, a after the removal of
  // index 2 above.
  CFArrayRemoveValueAtIndex(array.get(), 7);
  EXPECT_EQ(CFGetRetainCount(b.get()), 1);
  std::vector<const void *> values(2);
  CFArrayGetValues(array.get(), CFRangeMake(0, 2), values.data());
  // Compares pointers, so the very objects that were stored must come back, not merely equal
  // strings.
  EXPECT_EQ(values, (std::vector<const void *>{a.get(), a.get()}));
  Held<CFArrayRef> copy(CFArrayCreateCopy(nullptr, array.get()));
  EXPECT_TRUE(CFEqual(copy.get(), array.get()));
  // The cast gets past the type system on purpose: the refusal to grow has to come from the array
  // itself at run time.
  CFArrayAppendValue(const_cast<CFMutableArrayRef>(copy.get()), b.get());
  EXPECT_EQ(CFArrayGetCount(copy.get()), 2) << "an immutable array does not grow";
  CFArrayRemoveAllValues(array.get());
  EXPECT_EQ(CFArrayGetCount(array.get()), 0);
  // The test's own reference plus the two slots of the copy. The emptied array holds none, and the
  // copy retained its values independently of its source.
  EXPECT_EQ(CFGetRetainCount(a.get()), 3) << "only the copy holds a";
}

// Null arrays, a null value list with a count of 2, a negative capacity, and a string passed as an
// array: each is refused with null or a count of 0, or ignored.
TEST(Array, NullAndWrongTypeArgumentsAreHarmless) {
  EXPECT_EQ(CFArrayGetCount(nullptr), 0);
  EXPECT_EQ(CFArrayCreate(nullptr, nullptr, 2, &kCFTypeArrayCallBacks), nullptr);
  EXPECT_EQ(CFArrayCreateMutable(nullptr, -1, &kCFTypeArrayCallBacks), nullptr);
  CFArrayAppendValue(nullptr, CFSTR("x"));
  CFArrayAppendValue(
      reinterpret_cast<CFMutableArrayRef>(const_cast<void *>(static_cast<const void *>(CFSTR("x")))),
      CFSTR("y"));
  EXPECT_EQ(CFArrayGetCount(reinterpret_cast<CFArrayRef>(CFSTR("x"))), 0);
}

class DictionaryTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object per test, so each test starts with an empty dictionary.
  // The capacity 0 sets no limit.
  Held<CFMutableDictionaryRef> dictionary{CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks)};
};

// `key` is built at run time and is looked up through the constant kCFBundleIdentifierKey, so a
// match by pointer alone would not be enough.
TEST_F(DictionaryTest, LooksUpByEqualKeyNotIdentity) {
  Held<CFStringRef> key(NewString("CFBundleIdentifier"));
  Held<CFStringRef> value(NewString("com.example"));
  CFDictionarySetValue(dictionary.get(), key.get(), value.get());
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), kCFBundleIdentifierKey), value.get());
  const void *found = nullptr;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(dictionary.get(), CFSTR("CFBundleIdentifier"), &found));
  EXPECT_EQ(found, value.get());
  EXPECT_FALSE(CFDictionaryGetValueIfPresent(dictionary.get(), CFSTR("Other"), &found));
  EXPECT_TRUE(CFDictionaryContainsKey(dictionary.get(), kCFBundleIdentifierKey));
  EXPECT_TRUE(CFDictionaryContainsValue(dictionary.get(), CFSTR("com.example")));
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), nullptr), nullptr);
}

TEST_F(DictionaryTest, KeepsInsertionOrderAcrossReplaceAndRemove) {
  const char *names[] = {"zeta", "alpha", "mid", "beta"};
  for (const char *name : names) {
    // The test's reference to the key ends with each pass of the loop, so from then on the
    // dictionary's own retains keep the string alive.
    Held<CFStringRef> key(NewString(name));
    CFDictionarySetValue(dictionary.get(), key.get(), key.get());
  }
  // "alpha" gets a new value but keeps its place, and removing "mid" closes the gap: zeta, alpha,
  // beta remain in that order.
  CFDictionarySetValue(dictionary.get(), CFSTR("alpha"), kCFBooleanTrue);
  CFDictionaryRemoveValue(dictionary.get(), CFSTR("mid"));
  ASSERT_EQ(CFDictionaryGetCount(dictionary.get()), 3);
  std::vector<const void *> keys(3), values(3);
  CFDictionaryGetKeysAndValues(dictionary.get(), keys.data(), values.data());
  EXPECT_TRUE(CFEqual(keys[0], CFSTR("zeta")));
  EXPECT_TRUE(CFEqual(keys[1], CFSTR("alpha")));
  EXPECT_TRUE(CFEqual(keys[2], CFSTR("beta")));
  EXPECT_EQ(values[1], kCFBooleanTrue);
  // "beta" was stored as its own value, so the value found must be the same pointer as the third
  // key. The lookup comes after a removal ahead of it, when its position has moved from 3 to 2.
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), CFSTR("beta")), keys[2]) << "lookups survive a removal";
}

TEST_F(DictionaryTest, RetainsKeysAndValuesAndReleasesReplacedOnes) {
  Held<CFStringRef> key(NewString("k"));
  Held<CFStringRef> first(NewString("1"));
  Held<CFStringRef> second(NewString("2"));
  CFDictionarySetValue(dictionary.get(), key.get(), first.get());
  EXPECT_EQ(CFGetRetainCount(key.get()), 2);
  EXPECT_EQ(CFGetRetainCount(first.get()), 2);
  // Add and Replace are opposites on a present key: Add keeps "1", Replace releases it and takes
  // "2".
  CFDictionaryAddValue(dictionary.get(), key.get(), second.get());
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), key.get()), first.get()) << "add leaves a present key";
  CFDictionaryReplaceValue(dictionary.get(), key.get(), second.get());
  EXPECT_EQ(CFGetRetainCount(first.get()), 1);
  EXPECT_EQ(CFGetRetainCount(second.get()), 2);
  CFDictionaryReplaceValue(dictionary.get(), CFSTR("absent"), first.get());
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 1) << "replace does not add";
  CFDictionaryRemoveAllValues(dictionary.get());
  // Back to 1 shows that the key was retained once for its entry, not again when its value was
  // replaced.
  EXPECT_EQ(CFGetRetainCount(key.get()), 1);
  EXPECT_EQ(CFGetRetainCount(second.get()), 1);
}

TEST_F(DictionaryTest, CopiesCompareEqualAndImmutableOnesRefuseEdits) {
  CFDictionarySetValue(dictionary.get(), CFSTR("a"), CFSTR("1"));
  Held<CFDictionaryRef> copy(CFDictionaryCreateCopy(nullptr, dictionary.get()));
  EXPECT_TRUE(CFEqual(copy.get(), dictionary.get()));
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(copy.get()), CFSTR("b"), CFSTR("2"));
  EXPECT_EQ(CFDictionaryGetCount(copy.get()), 1);
  // A mutable copy of the immutable copy: changing "a" in it makes it differ from the source,
  // which still holds "1".
  Held<CFMutableDictionaryRef> mutableCopy(CFDictionaryCreateMutableCopy(nullptr, 0, copy.get()));
  CFDictionarySetValue(mutableCopy.get(), CFSTR("a"), CFSTR("other"));
  EXPECT_FALSE(CFEqual(mutableCopy.get(), dictionary.get()));
}

// Builds two dictionaries from the same arrays, one with the CF callbacks and one without, to set
// retaining and equality against plain pointers.
TEST(Dictionary, CreateWithArraysAndNullCallbacks) {
  Held<CFStringRef> key(NewString("k"));
  const void *keys[] = {key.get(), CFSTR("two")};
  const void *values[] = {kCFBooleanFalse, kCFNull};
  Held<CFDictionaryRef> typed(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
  EXPECT_EQ(CFDictionaryGetValue(typed.get(), CFSTR("two")), kCFNull);
  EXPECT_EQ(CFGetRetainCount(key.get()), 2);
  Held<CFDictionaryRef> plain(CFDictionaryCreate(nullptr, keys, values, 2, nullptr, nullptr));
  // Still the test's reference and the one taken by `typed`.
  EXPECT_EQ(CFGetRetainCount(key.get()), 2) << "null callbacks retain nothing";
  EXPECT_EQ(CFDictionaryGetValue(plain.get(), CFSTR("k")), nullptr) << "null callbacks compare pointers";
  EXPECT_EQ(CFDictionaryGetValue(plain.get(), key.get()), kCFBooleanFalse);
  EXPECT_EQ(CFDictionaryCreate(nullptr, nullptr, values, 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(CFDictionaryGetCount(nullptr), 0);
}

// Keys whose hashes collide, or fill the table past several growths, are
// still told apart by equality, before and after removals.
TEST(Dictionary, CollidingAndManyKeysStayDistinct) {
  for (const bool colliding : {true, false}) {
    SCOPED_TRACE(colliding ? "every hash the same" : "plain pointer hashes");
    // Zeroed callbacks retain nothing and compare by pointer, so the keys can be addresses of
    // ints. Just the hash is replaced in the colliding pass.
    CFDictionaryKeyCallBacks keyCallBacks{};
    if (colliding) keyCallBacks.hash = [](const void *) -> CFHashCode { return 7; };
    Held<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(nullptr, 0, &keyCallBacks, nullptr));
    // The element addresses serve as keys, so the vector must not be resized while the dictionary
    // is in use.
    std::vector<int> keys(100);
    // The value is the address just after the key, different for each key and not null. It is
    // compared but not read through, so the one past the last element is fine too.
    for (int &key : keys) CFDictionarySetValue(dictionary.get(), &key, &key + 1);
    // Removes indexes 0, 3, ... 99, which is 34 of the 100 keys and leaves the 66 counted at the
    // end.
    for (size_t i = 0; i < keys.size(); i += 3) CFDictionaryRemoveValue(dictionary.get(), &keys[i]);
    for (size_t i = 0; i < keys.size(); ++i) {
      const void *expected = i % 3 == 0 ? nullptr : &keys[i] + 1;
      ASSERT_EQ(CFDictionaryGetValue(dictionary.get(), &keys[i]), expected) << "key " << i;
    }
    EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 66);
  }
}

TEST(Dictionary, ApplyFunctionVisitsInOrder) {
  const void *keys[] = {CFSTR("x"), CFSTR("y")};
  const void *values[] = {CFSTR("1"), CFSTR("2")};
  Held<CFDictionaryRef> dictionary(CFDictionaryCreate(
      nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  std::vector<const void *> seen;
  // The callback is a plain C function pointer, so the lambda cannot capture; the vector travels
  // through the context argument instead.
  CFDictionaryApplyFunction(
      dictionary.get(),
      [](const void *key, const void *, void *context) {
        static_cast<std::vector<const void *> *>(context)->push_back(key);
      },
      &seen);
  EXPECT_EQ(seen, (std::vector<const void *>{keys[0], keys[1]}));
}

TEST(SetAndBag, DistinctAndRepeatedValues) {
  Held<CFStringRef> a(NewString("a"));
  // Two distinct objects that are equal, "a", and one "b": the set merges the first two and counts
  // 2, while the bag counts 3 and finds "a" twice.
  const void *values[] = {a.get(), CFSTR("a"), CFSTR("b")};
  Held<CFSetRef> set(CFSetCreate(nullptr, values, 3, &kCFTypeSetCallBacks));
  Held<CFBagRef> bag(CFBagCreate(nullptr, values, 3, &kCFTypeBagCallBacks));
  EXPECT_EQ(CFSetGetCount(set.get()), 2);
  EXPECT_TRUE(CFSetContainsValue(set.get(), CFSTR("b")));
  EXPECT_EQ(CFBagGetCount(bag.get()), 3);
  EXPECT_EQ(CFBagGetCountOfValue(bag.get(), CFSTR("a")), 2);
  EXPECT_EQ(CFGetRetainCount(a.get()), 3) << "the set and the bag hold a";
}

}  // namespace
