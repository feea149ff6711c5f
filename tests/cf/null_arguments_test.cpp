// Every public function of the stand-in's core, called with null or
// wrong-type arguments, answers null, zero or false and never crashes.
#include <CFStandIn/CoreTextTesting.h>
#include <CFStandIn/Testing.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs calls with null, mistyped or out-of-range arguments from a table, one test per entry. An
// entry pairs a name with a callable that makes the calls and reports whether the answers were the
// harmless ones. The table is built before the tests run, and the calls wait inside lambdas until
// the test body invokes them. Several entries group related functions under one name, so a failure
// points to the group and not to the single call.
struct NullCase {
  const char *name;
  std::function<bool()> call;  // true: the answer is the harmless one
};

// A live object of the wrong type for every typed function below.
CFTypeRef Wrong() { return kCFBooleanTrue; }
// The cast is unchecked, so the result carries the static type the callee expects while still
// pointing at a boolean. Only the callee's own type check can notice.
template <typename Ref>
Ref WrongAs() {
  // CFTypeRef is a pointer to const void, and static_cast cannot drop const, so const_cast comes
  // first. That lets Ref be a mutable reference type as well.
  return static_cast<Ref>(const_cast<void *>(Wrong()));
}

// Names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
std::vector<NullCase> NullCases() {
  // The lambdas capture these zeroed buffers by copy, since the locals are gone by the time a test
  // runs. `mutable` lets a lambda pass its own copy as an output buffer.
  UInt8 bytes[8] = {};
  UniChar units[4] = {};
  const void *slots[4] = {};
  return {
      {"CFCopyTypeIDDescription", [] { return CFCopyTypeIDDescription(0) == nullptr; }},
      {"CFStringCreateCopy", [] { return CFStringCreateCopy(nullptr, WrongAs<CFStringRef>()) == nullptr; }},
      {"CFStringGetCharacters",
       [units]() mutable {
         CFStringGetCharacters(nullptr, CFRangeMake(0, 2), units);
         // Location 1 plus length 5 ends at 6, past the 2 characters of the string and longer than
         // the 4-unit buffer. Even a partial copy would put 'b' into units[0] and fail the check
         // below.
         CFStringGetCharacters(CFSTR("ab"), CFRangeMake(1, 5), units);
         CFStringGetCharacters(CFSTR("ab"), CFRangeMake(0, 2), nullptr);
         return units[0] == 0;
       }},
      {"CFStringGetCString",
       [] { return !CFStringGetCString(CFSTR("a"), nullptr, 4, kCFStringEncodingUTF8); }},
      {"CFStringGetCStringPtr",
       [] { return CFStringGetCStringPtr(nullptr, kCFStringEncodingUTF8) == nullptr; }},
      {"CFStringGetCharactersPtr",
       [] { return CFStringGetCharactersPtr(WrongAs<CFStringRef>()) == nullptr; }},
      {"CFStringGetBytes",
       [bytes]() mutable {
         // Starts at 7 so that the `used == 0` check proves the refused call wrote the count,
         // rather than left it alone. The second call has a valid string but a negative location,
         // and passes no count pointer.
         CFIndex used = 7;
         return CFStringGetBytes(nullptr, CFRangeMake(0, 1), kCFStringEncodingUTF8, 0, false, bytes, 8,
                                 &used) == 0 &&
                used == 0 &&
                CFStringGetBytes(CFSTR("a"), CFRangeMake(-1, 1), kCFStringEncodingUTF8, 0, false, bytes, 8,
                                 nullptr) == 0;
       }},
      {"CFStringCompare", [] { return CFStringCompare(nullptr, nullptr, 0) == kCFCompareEqualTo; }},
      {"CFStringHasPrefix",
       [] { return !CFStringHasPrefix(nullptr, CFSTR("a")) && !CFStringHasSuffix(CFSTR("a"), nullptr); }},
      {"CFNumberGetType", [] { return CFNumberGetType(WrongAs<CFNumberRef>()) == 0; }},
      {"CFNumberIsFloatType", [] { return !CFNumberIsFloatType(nullptr); }},
      {"CFDataGetLength",
       [] { return CFDataGetLength(nullptr) == 0 && CFDataGetBytePtr(nullptr) == nullptr; }},
      {"CFArrayGetValues",
       [slots]() mutable {
         CFArrayGetValues(nullptr, CFRangeMake(0, 1), slots);
         // A failed search answers kCFNotFound, which is -1, because 0 would be a valid index.
         return slots[0] == nullptr &&
                CFArrayGetFirstIndexOfValue(nullptr, CFRangeMake(0, 0), nullptr) == kCFNotFound;
       }},
      {"CFArrayCopies",
       [] {
         // The first argument of the Create functions is the allocator, where null just means the
         // default one. The null under test is the source array.
         return CFArrayCreateCopy(nullptr, nullptr) == nullptr &&
                CFArrayCreateMutableCopy(nullptr, 0, nullptr) == nullptr;
       }},
      {"CFArrayEdits",
       [] {
         // These edits return nothing, so getting past them is the check. The getter at the end
         // supplies the answer.
         CFArrayInsertValueAtIndex(nullptr, 0, nullptr);
         CFArraySetValueAtIndex(nullptr, 0, nullptr);
         CFArrayRemoveValueAtIndex(nullptr, 0);
         CFArrayRemoveAllValues(nullptr);
         return CFArrayGetValueAtIndex(nullptr, 0) == nullptr;
       }},
      {"CFDictionaryEdits",
       [] {
         CFDictionarySetValue(nullptr, CFSTR("k"), CFSTR("v"));
         CFDictionaryAddValue(nullptr, CFSTR("k"), CFSTR("v"));
         CFDictionaryReplaceValue(nullptr, CFSTR("k"), CFSTR("v"));
         CFDictionaryRemoveValue(nullptr, CFSTR("k"));
         CFDictionaryRemoveAllValues(nullptr);
         CFDictionaryGetKeysAndValues(nullptr, nullptr, nullptr);
         CFDictionaryApplyFunction(nullptr, nullptr, nullptr);
         return CFDictionaryGetValue(nullptr, CFSTR("k")) == nullptr;
       }},
      {"CFDictionaryQueries",
       [] {
         return !CFDictionaryGetValueIfPresent(nullptr, CFSTR("k"), nullptr) &&
                !CFDictionaryContainsKey(nullptr, CFSTR("k")) &&
                !CFDictionaryContainsValue(nullptr, nullptr) &&
                CFDictionaryCreateCopy(nullptr, nullptr) == nullptr &&
                CFDictionaryCreateMutableCopy(nullptr, 0, nullptr) == nullptr;
       }},
      {"CFDictionaryOnTypedNullKey",
       [] {
         // Here the dictionary is real and only the key is null. Capacity 0 sets no limit, so a
         // count of 0 afterwards means the pair was refused for its key.
         CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
             nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
         CFDictionarySetValue(dictionary, nullptr, CFSTR("v"));
         // Read before the release, since the count needs the live object.
         const bool ok = CFDictionaryGetCount(dictionary) == 0;
         CFRelease(dictionary);
         return ok;
       }},
      {"CFURLQueries",
       [] {
         return CFURLGetString(nullptr) == nullptr && CFURLGetBaseURL(nullptr) == nullptr &&
                CFURLCopyAbsoluteURL(nullptr) == nullptr &&
                CFURLCopyFileSystemPath(nullptr, kCFURLPOSIXPathStyle) == nullptr &&
                !CFURLHasDirectoryPath(nullptr) && CFURLCopyLastPathComponent(nullptr) == nullptr &&
                CFURLCopyPathExtension(nullptr) == nullptr && CFURLCopyScheme(nullptr) == nullptr &&
                CFURLCopyPath(nullptr) == nullptr;
       }},
      {"CFURLCopies",
       [] {
         // A null base is ordinary for CFURLCreateWithString, so its bad argument is a base of the
         // wrong type. The answer must be null, not a URL that ignores the base.
         return CFURLCreateCopyAppendingPathComponent(nullptr, nullptr, CFSTR("x"), false) == nullptr &&
                CFURLCreateCopyDeletingLastPathComponent(nullptr, nullptr) == nullptr &&
                CFURLCreateWithString(nullptr, CFSTR("x"), WrongAs<CFURLRef>()) == nullptr;
       }},
      {"CFSetAndBag",
       [] {
         // CFSetCreate is told of one value but gets no array to read it from, so it must answer
         // null.
         return CFSetGetCount(nullptr) == 0 && !CFSetContainsValue(nullptr, nullptr) &&
                CFBagGetCount(nullptr) == 0 && CFBagGetCountOfValue(nullptr, nullptr) == 0 &&
                CFSetCreate(nullptr, nullptr, 1, nullptr) == nullptr;
       }},
      {"SmallTypes",
       [] {
         return CFUUIDCreateString(nullptr, nullptr) == nullptr && CFTimeZoneGetName(nullptr) == nullptr &&
                CFAttributedStringCreate(nullptr, nullptr, nullptr) == nullptr &&
                CFAttributedStringGetString(nullptr) == nullptr &&
                CFErrorCreate(nullptr, nullptr, 1, nullptr) == nullptr && CFErrorGetCode(nullptr) == 0 &&
                CFErrorGetDomain(nullptr) == nullptr &&
                CFCharacterSetCreateWithCharactersInString(nullptr, nullptr) == nullptr &&
                !CFCharacterSetIsCharacterMember(nullptr, 'a');
       }},
      {"CTStandInCreateInstance", [] { return CTStandInCreateInstance(0) == nullptr; }},
  };
}

class NullArgumentTest : public ::testing::TestWithParam<NullCase> {};

TEST_P(NullArgumentTest, AnswersHarmlessly) { EXPECT_TRUE(GetParam().call()); }

// ValuesIn copies the table, so the temporary vector may go away.
INSTANTIATE_TEST_SUITE_P(PublicFunctions, NullArgumentTest, ::testing::ValuesIn(NullCases()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
