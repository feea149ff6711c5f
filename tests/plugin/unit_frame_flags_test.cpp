// The flags-word rule on many words and host versions, the list walks, and
// MarkProtected with its messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/flag_fixups.h"
#include "frame/state.h"
#include "support/frame_log_capture.h"

namespace {

// Stands for a host version that is not a number, for which every ordered comparison is false. A
// rule written as "below" and one written as "from" are then both off.
const double kNaN = std::nan("");

struct FlagsCase {
  uint32_t flags;
  double version;
  uint32_t expected;
};

class FlagsWordRule : public ::testing::TestWithParam<FlagsCase> {};

// The rewritten word goes through the rule again for the same host, since a word fixed twice must
// keep its value: 0x308 becomes 0x4, which no longer matches the pattern.
TEST_P(FlagsWordRule, RewritesTheWordForTheHost) {
  const FlagsCase &c = GetParam();
  uint32_t once = FixedFlagsWord(c.flags, c.version);
  EXPECT_EQ(once, c.expected) << std::hex << "flags 0x" << c.flags << " on " << c.version;
  EXPECT_EQ(FixedFlagsWord(once, c.version), once) << "a second pass changes nothing";
}

// The pattern needs 0x8, 0x100 and 0x200 set and 0x400 clear; these are replaced by 0x4 and other
// bits stay, so 0x318 gives 0x14. Bit 0x40000 is cleared on every version, but 0x4 takes its place
// only from 2010.029. On 2020.02 the word 0x40308 keeps its pattern and trades just the high bit:
// 0x308 | 0x4 = 0x30C.
INSTANTIATE_TEST_SUITE_P(
    Words, FlagsWordRule,
    ::testing::Values(
        // The 0x308 pattern before 2020.02, and the words that only look like it.
        FlagsCase{0x308, 2019.0, 0x4}, FlagsCase{0x30C, 2019.0, 0x4}, FlagsCase{0x318, 2019.0, 0x14},
        FlagsCase{0x708, 2019.0, 0x708}, FlagsCase{0x208, 2019.0, 0x208}, FlagsCase{0x300, 2019.0, 0x300},
        FlagsCase{0x108, 2019.0, 0x108}, FlagsCase{0xFF000308, 2019.0, 0xFF000004},
        FlagsCase{0xFFFF0308, 2019.0, 0xFFFB0004}, FlagsCase{0x308, 2020.019999, 0x4},
        FlagsCase{0x308, 2020.02, 0x308}, FlagsCase{0x308, 3000.0, 0x308}, FlagsCase{0x308, 0.0, 0x4},
        FlagsCase{0x308, 2010.028, 0x4},
        // The withdrawn bit, on both sides of 2010.029.
        FlagsCase{0x40000, 2010.028999, 0x0}, FlagsCase{0x40000, 2010.029, 0x4}, FlagsCase{0x40000, 0.0, 0x0},
        FlagsCase{0x40000, 2020.02, 0x4}, FlagsCase{0x40004, 2000.0, 0x4}, FlagsCase{0x40004, 2015.0, 0x4},
        FlagsCase{0x40004, 2021.0, 0x4}, FlagsCase{0x40010, 2010.0, 0x10}, FlagsCase{0x40010, 2011.0, 0x14},
        // Both conditions at once.
        FlagsCase{0x40308, 2000.0, 0x4}, FlagsCase{0x40308, 2019.0, 0x4}, FlagsCase{0x40308, 2020.02, 0x30C},
        FlagsCase{0x40308, 2025.0, 0x30C},
        // The words of the registered tables pass unchanged.
        FlagsCase{0x4, 2015.0, 0x4}, FlagsCase{0x84, 2015.0, 0x84}, FlagsCase{0x200, 2015.0, 0x200},
        FlagsCase{0x8, 2015.0, 0x8}, FlagsCase{0x26, 2015.0, 0x26}, FlagsCase{0x14, 2015.0, 0x14},
        FlagsCase{0x210, 2015.0, 0x210}, FlagsCase{0x18, 2015.0, 0x18}, FlagsCase{0x0, 2015.0, 0x0},
        // A version that is not a number: every comparison is false.
        FlagsCase{0x308, kNaN, 0x308}, FlagsCase{0x40000, kNaN, 0x0}, FlagsCase{0x40308, kNaN, 0x308}));

// Every word with bits from the tested masks, on every version band: the
// rule never touches a bit outside 0x4070C, and a second pass is a no-op.
TEST(FlagsWordRule, TouchesOnlyItsBitsAndIsIdempotentOnEveryPattern) {
  // One version or more from each band, with the two limits 2010.029 and 2020.02 themselves, where
  // the comparison changes sides.
  const double versions[] = {0.0, 2010.028, 2010.029, 2015.0, 2020.02, 3000.0, kNaN};
  // The bits the rule reads or writes: 0x4, 0x8, 0x100, 0x200, 0x400 and 0x40000. Bit 0x400 is
  // only read, to rule the pattern out.
  const uint32_t kRuleBits = 0x4070C;
  for (double v : versions) {
    // The 2048 values cover every combination of the low eleven bits, and with them all the rule's
    // bits except 0x40000.
    for (uint32_t low = 0; low < 0x800; ++low) {
      for (uint32_t withdrawn : {0u, 0x40000u}) {
        uint32_t f = low | withdrawn | 0x12340000u;
        uint32_t fixed = FixedFlagsWord(f, v);
        ASSERT_EQ(fixed & ~kRuleBits, f & ~kRuleBits) << std::hex << f << " on " << v;
        ASSERT_EQ(FixedFlagsWord(fixed, v), fixed) << std::hex << f << " on " << v;
        ASSERT_EQ(fixed & 0x40000u, 0u);
      }
    }
  }
}

// The list forms of FixFlags take no version and read the global rbversion instead. 2019.0 lies in
// the band where both rewrites give 0x4, as it is before 2020.02 and past 2010.029. The old value
// is saved before the change and put back for later tests in the same process.
class FixFlagsLists : public ::testing::Test {
 protected:
  FixFlagsLists() : savedVersion_(rbversion) { rbversion = 2019.0; }
  ~FixFlagsLists() override { rbversion = savedVersion_; }
  double savedVersion_;
};

TEST_F(FixFlagsLists, ACountBelowOneTouchesNothing) {
  for (int64_t count : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
    REALmethodDefinition methods[2] = {};
    // Words that would turn into 0x4 if the walk reached them, so an untouched value proves that
    // it did not.
    methods[0].mFlags = methods[1].mFlags = 0x308;
    REALproperty properties[1] = {};
    properties[0].mFlags = 0x40000;
    FixFlags(methods, count);
    FixFlags(properties, count);
    EXPECT_EQ(methods[0].mFlags, 0x308u) << count;
    EXPECT_EQ(methods[1].mFlags, 0x308u) << count;
    EXPECT_EQ(properties[0].mFlags, 0x40000u) << count;
  }
  // The casts choose the overload; a bare nullptr would fit both pointer types.
  FixFlags(static_cast<REALmethodDefinition *>(nullptr), 3);  // a null list is skipped
  FixFlags(static_cast<REALproperty *>(nullptr), 3);
}

// The lists differ in length, two methods against one shared and one property against two shared,
// so a walk that used its neighbour's count would leave a word unfixed or run past an array. The
// word 0x84 needs no change and must come through as it is.
TEST_F(FixFlagsLists, AClassRecordHasItsWordAndAllFourListsFixed) {
  REALmethodDefinition methods[2] = {}, sharedMethods[1] = {};
  REALproperty properties[1] = {}, sharedProperties[2] = {};
  methods[0].mFlags = 0x308;
  methods[1].mFlags = 0x40000;
  sharedMethods[0].mFlags = 0x30C;
  properties[0].mFlags = 0x318;
  sharedProperties[0].mFlags = 0x40308;
  sharedProperties[1].mFlags = 0x84;
  REALclassDefinition cls = {};
  cls.mFlags = 0x308;
  cls.methods = methods;
  cls.methodCount = 2;
  cls.sharedMethods = sharedMethods;
  cls.sharedMethodCount = 1;
  cls.properties = properties;
  cls.propertyCount = 1;
  cls.sharedProperties = sharedProperties;
  cls.sharedPropertyCount = 2;

  FixFlags(&cls);

  EXPECT_EQ(cls.mFlags, 0x4u);
  EXPECT_EQ(methods[0].mFlags, 0x4u);
  EXPECT_EQ(methods[1].mFlags, 0x4u);
  EXPECT_EQ(sharedMethods[0].mFlags, 0x4u);
  EXPECT_EQ(properties[0].mFlags, 0x14u);
  EXPECT_EQ(sharedProperties[0].mFlags, 0x4u);
  EXPECT_EQ(sharedProperties[1].mFlags, 0x84u);
}

// A word before and after marking. 0x4 has no bit of 0xF0 and becomes 0x44; 0x26 has 0x20 and
// stays.
struct ProtectCase {
  uint32_t flags;
  uint32_t expected;
};

class MarkProtectedWords : public ::testing::TestWithParam<ProtectCase> {};

// Methods, properties and enums go through the same rule, so one word is put in all three. Single
// objects serve as lists of length one.
TEST_P(MarkProtectedWords, SetsBit40OnlyWhenNoneOfF0IsSet) {
  const ProtectCase &c = GetParam();
  REALmethodDefinition method = {};
  REALproperty property = {};
  REALenum enumeration = {};
  method.mFlags = property.mFlags = enumeration.mFlags = c.flags;
  REALmoduleDefinition module = {};
  module.methods = &method;
  module.methodCount = 1;
  module.properties = &property;
  module.propertyCount = 1;
  module.enums = &enumeration;
  module.enumCount = 1;

  MarkProtected(&module);

  EXPECT_EQ(method.mFlags, c.expected);
  EXPECT_EQ(property.mFlags, c.expected);
  EXPECT_EQ(enumeration.mFlags, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Words, MarkProtectedWords,
                         ::testing::Values(ProtectCase{0x4, 0x44}, ProtectCase{0x0, 0x40},
                                           ProtectCase{0x100, 0x140}, ProtectCase{0x14, 0x14},
                                           ProtectCase{0x26, 0x26}, ProtectCase{0x84, 0x84},
                                           ProtectCase{0x210, 0x210}, ProtectCase{0x18, 0x18},
                                           ProtectCase{0x40, 0x40}, ProtectCase{0x30F, 0x34F}));

// The counts pair with null lists, except that a propertyCount of 0 stands for a real list with
// one entry.
struct NilListCase {
  int64_t methodCount, propertyCount, enumCount;
  std::vector<std::string> messages;
};

class MarkProtectedNilLists : public ::testing::TestWithParam<NilListCase> {};

// A null list with a count is logged and skipped, and the walk goes on with the next kind. The
// messages come in the order methods, properties, enums.
TEST_P(MarkProtectedNilLists, LogsEachNilListWithACountAndMarksTheRest) {
  const NilListCase &c = GetParam();
  REALproperty marked = {};
  marked.mFlags = 0x4;
  REALmoduleDefinition module = {};
  module.methodCount = c.methodCount;  // the method and enum lists stay null
  module.enumCount = c.enumCount;
  // With no property error wanted, the module gets a valid one-entry list, which shows that
  // marking still happens when another list is null.
  module.properties = c.propertyCount != 0 ? nullptr : &marked;
  module.propertyCount = c.propertyCount != 0 ? c.propertyCount : 1;
  FrameLogCapture log;

  MarkProtected(&module);

  EXPECT_EQ(log.messages(), c.messages);
  if (module.properties != nullptr) {
    EXPECT_EQ(marked.mFlags, 0x44u) << "the property list is still marked";
  }
}

// The test is for a count other than zero, so -1 is reported just like 5. Null lists with zero
// counts are ordinary and log nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, MarkProtectedNilLists,
    ::testing::Values(
        NilListCase{2, 0, 0, {"KQZ Debug: Error: method array is nil while count is not zero!"}},
        NilListCase{0, 3, 0, {"KQZ Debug: Error: property array is nil while count is not zero!"}},
        NilListCase{0, 0, 1, {"KQZ Debug: Error: enum array is nil while count is not zero!"}},
        NilListCase{-1,
                    1,
                    5,
                    {"KQZ Debug: Error: method array is nil while count is not zero!",
                     "KQZ Debug: Error: property array is nil while count is not zero!",
                     "KQZ Debug: Error: enum array is nil while count is not zero!"}},
        NilListCase{0, 0, 0, {}}));

// A null module is no error here: the call returns without a message, unlike a null list that has
// a count.
TEST(MarkProtected, ANullModuleIsIgnored) {
  FrameLogCapture log;
  MarkProtected(nullptr);
  EXPECT_TRUE(log.messages().empty());
}

}  // namespace
