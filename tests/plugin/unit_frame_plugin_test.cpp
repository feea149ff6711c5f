// The frame's pure rules (record version, module hosts, instance size), the
// debug switch, LogMessageX's cut and the globals module.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bundle/bundle_class.h"
#include "frame/debug_switch.h"
#include "frame/host_version.h"
#include "frame/log.h"
#include "frame/state.h"
#include "plugin/globals_module.h"
#include "plugin/plugin_main.h"
#include "support/frame_log_capture.h"
#include "support/frame_unit_host.h"

namespace {

// Exercises the frame's plain functions through value tables and the globals module through a
// simulated host. Table rows reach parameterised tests that call one function and compare its
// result; the module tests set up a FrameUnitHost first, register, and then read back what the
// host received. The debug switch and the allocation failure index are state shared by the whole
// process, so the tests that change them put them back for the next one. Log output is compared as
// a list of whole messages, so an extra message fails as surely as a wrong one.
const double kNaN = std::nan("");

struct VersionCase {
  double version;
  int32_t recordVersion;
  bool modules;
};

class HostVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(HostVersions, GiveTheRecordVersionAndTheRegistrationBranch) {
  EXPECT_EQ(RecordVersionFor(GetParam().version), GetParam().recordVersion) << GetParam().version;
  EXPECT_EQ(TakesModules(GetParam().version), GetParam().modules) << GetParam().version;
}

// Rows stand on both sides of each threshold: 2012.99 gives 10 and 2013.0 gives 11, 2013.02 still
// 11 and 2013.03 gives 12. The two results are independent: from 2999.999 to 3000.0 the record
// version stays 13 while the module branch is lost. NaN compares false with every number, so it
// has to end at the lowest record version without modules.
INSTANTIATE_TEST_SUITE_P(Versions, HostVersions,
                         ::testing::Values(VersionCase{0.0, 9, false}, VersionCase{2011.0, 9, false},
                                           VersionCase{2011.999, 9, false}, VersionCase{2012.0, 10, false},
                                           VersionCase{2012.5, 10, false}, VersionCase{2012.99, 10, false},
                                           VersionCase{2013.0, 11, true}, VersionCase{2013.02, 11, true},
                                           VersionCase{2013.03, 12, true}, VersionCase{2013.04, 13, true},
                                           VersionCase{2019.0, 13, true}, VersionCase{2999.999, 13, true},
                                           VersionCase{3000.0, 13, false}, VersionCase{-1.0, 9, false},
                                           VersionCase{kNaN, 9, false}));

struct SizeCase {
  int32_t size;
  int32_t rounded;
};

class InstanceSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(InstanceSizes, RiseToTheNextMultipleOf16) {
  EXPECT_EQ(RoundedInstanceSize(GetParam().size), GetParam().rounded) << GetParam().size;
}

// Exact multiples stay as they are, others rise: 17 and 24 both give 32. INT32_MAX - 15 is
// 2147483632, the largest multiple of 16 an int32_t holds; adding 15 to it before masking reaches
// INT32_MAX exactly, without overflow.
INSTANTIATE_TEST_SUITE_P(Sizes, InstanceSizes,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1, 16}, SizeCase{15, 16},
                                           SizeCase{16, 16}, SizeCase{17, 32}, SizeCase{24, 32},
                                           SizeCase{33, 48}, SizeCase{INT32_MAX - 15, INT32_MAX - 15}));

struct SwitchCase {
  const char *value;
  bool on;
};

// ReadDebugSwitch does not clear a switch that is already on, so a true left by an earlier row
// would make the rows that expect false fail. Hence the reset on both sides of each test.
class DebugSwitchValues : public ::testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override { DebuggingEnabled.store(false); }
  void TearDown() override { DebuggingEnabled.store(false); }
};

TEST_P(DebugSwitchValues, TurnTheSwitchOnOnlyForOneTrueOrYesBlanksAround) {
  ReadDebugSwitch(GetParam().value);
  // A null value stands for an unset variable; it is replaced here so that no null pointer is
  // streamed as text.
  EXPECT_EQ(DebuggingEnabled.load(), GetParam().on) << (GetParam().value ? GetParam().value : "(unset)");
  EXPECT_EQ(getDebugging(), GetParam().on ? 1 : 0);
}

// Blanks, tabs and line ends are dropped only at the ends, and the rest must match as a whole in
// either case: "\tTRUE\r\n" is on, while "y es", "1 1", "11" and "truex" are off.
INSTANTIATE_TEST_SUITE_P(
    Values, DebugSwitchValues,
    ::testing::Values(SwitchCase{"1", true}, SwitchCase{"true", true}, SwitchCase{"TRUE", true},
                      SwitchCase{"True", true}, SwitchCase{"yes", true}, SwitchCase{"YeS", true},
                      SwitchCase{"0", false}, SwitchCase{"on", false}, SwitchCase{"no", false},
                      SwitchCase{"", false}, SwitchCase{"yes ", true}, SwitchCase{" 1", true},
                      SwitchCase{"\tTRUE\r\n", true}, SwitchCase{" ", false}, SwitchCase{"y es", false},
                      SwitchCase{"1 1", false}, SwitchCase{"11", false}, SwitchCase{"ye", false},
                      SwitchCase{"truex", false}, SwitchCase{nullptr, false}));

TEST(DebugSwitch, NothingTurnsItOffAtLoad) {
  DebuggingEnabled.store(true);
  ReadDebugSwitch("0");
  EXPECT_TRUE(DebuggingEnabled.load());
  // This test has no fixture to reset the shared switch, so it does so itself.
  DebuggingEnabled.store(false);
}

TEST(DebugSwitch, TheSetterTakesAnyNonZeroValueAsOn) {
  struct Step {
    int8_t set;
    int8_t read;
  };
  // The setter reduces its argument to on or off, so 2, -1 and -128 all read back as 1. The
  // closing 0 also leaves the switch off for later tests.
  for (Step step : {Step{2, 1}, Step{0, 0}, Step{-1, 1}, Step{1, 1}, Step{-128, 1}, Step{0, 0}}) {
    setDebugging(step.set);
    EXPECT_EQ(getDebugging(), step.read) << int{step.set};
  }
}

TEST(DebugSwitch, ThePropertyRecordIsTheHiddenBooleanDebugging) {
  const REALproperty &p = DebuggingSharedProperties[0];
  EXPECT_STREQ(p.name, "Debugging");
  EXPECT_STREQ(p.type, "Boolean");
  EXPECT_EQ(p.mFlags, 0x26u);
  // The record holds untyped REALproc pointers, so the functions are cast the same way before
  // comparing.
  EXPECT_EQ(p.getter, reinterpret_cast<REALproc>(&getDebugging));
  EXPECT_EQ(p.setter, reinterpret_cast<REALproc>(&setDebugging));
  ASSERT_EQ(p.attributeCount, 1);
  EXPECT_STREQ(p.attributes[0].name, "Hidden");
  EXPECT_STREQ(p.attributes[0].value, "");
}

// The prefix is 11 characters long and counts towards the limit: 10 + 11 gives 21, 4084 + 11 just
// fits in 4095, and 4085 + 11 loses its last character.
struct LogCase {
  size_t length;
  size_t written;
};

class LogLengths : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogLengths, AreCutTo4095Characters) {
  FrameLogCapture log;
  std::string text(GetParam().length, 'x');
  text[0] = 'a';

  LogMessageX("%s%s", kDebugPrefix, text.c_str());

  // substr stops at the end of the string, so the same expression serves both the cut and the
  // uncut rows.
  std::string expected = (std::string(kDebugPrefix) + text).substr(0, GetParam().written);
  EXPECT_EQ(log.messages(), std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(Lengths, LogLengths,
                         ::testing::Values(LogCase{10, 21}, LogCase{4084, 4095}, LogCase{4085, 4095},
                                           LogCase{10000, 4095}));

TEST(LogMessageX, FormatsLikePrintf) {
  FrameLogCapture log;
  LogMessageX("%s%s %u", kDebugPrefix, "Unknown encoding in REALBuildUnicodeString", 514u);
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"KQZ Debug: Unknown encoding in REALBuildUnicodeString 514"});
}

// --- The globals module -----------------------------------------------------

class GlobalsModule : public ::testing::Test {
 protected:
  // Allocation indexes count from 0, so -1 selects none and later tests allocate normally.
  void TearDown() override { CFStandInFailAllocationAt(-1); }
};

TEST_F(GlobalsModule, CopiesTheSixFunctionsWithBit10AndCarriesDebugging) {
  FrameUnitHost unit(2015.0);
  CurrentREALControlVersion = 13;

  RegisterGlobalsModule();

  std::optional<hostsim::ModuleCopy> module = unit.host().findModule("CFBundleGlobalsKQZ");
  ASSERT_TRUE(module);
  EXPECT_EQ(module->received, NewModule);
  EXPECT_EQ(module->version, 13);
  EXPECT_EQ(module->flags, 4u);
  ASSERT_EQ(module->methods.size(), size_t{kGlobalBundleMethodCount});
  for (int i = 0; i < kGlobalBundleMethodCount; ++i) {
    EXPECT_EQ(module->methods[i].function, globalBundleMethods[i].function) << i;
    // The 10 in the test's name is hexadecimal: the mask 0x10 is added to whatever flags the table
    // entry has.
    EXPECT_EQ(module->methods[i].flags, globalBundleMethods[i].mFlags | 0x10u) << i;
    EXPECT_EQ(NewModule->methods[i].declaration, globalBundleMethods[i].declaration) << "shared, not copied";
    // The method entries live in an array of their own, so adding the flag leaves
    // globalBundleMethods unchanged. The declaration strings are still the table's, which must
    // therefore outlive the module.
    EXPECT_NE(&NewModule->methods[i], &globalBundleMethods[i]);
  }
  ASSERT_EQ(module->properties.size(), 1u);
  // Unlike the methods, the property record is handed over by address without a copy.
  EXPECT_EQ(module->properties[0].received, &DebuggingSharedProperties[0]);
  EXPECT_EQ(module->properties[0].flags, 0x26u);
}

struct GlobalsFailure {
  long at;
  const char *message;
};

class GlobalsAllocationFailures : public ::testing::TestWithParam<GlobalsFailure> {
 protected:
  void TearDown() override { CFStandInFailAllocationAt(-1); }
};

// Whichever of the three allocations fails, exactly one message is logged and the host is never
// asked to register. Index 2, the name copy, shares its message with index 0.
TEST_P(GlobalsAllocationFailures, AreLoggedAndRegisterNoModule) {
  FrameUnitHost unit(2015.0);
  FrameLogCapture log;
  CFStandInFailAllocationAt(GetParam().at);

  RegisterGlobalsModule();

  EXPECT_EQ(log.messages(), std::vector<std::string>{GetParam().message});
  EXPECT_EQ(unit.host().callCount("PluginRegisterModule"), 0);
}

// Module record, method array, name copy.
INSTANTIATE_TEST_SUITE_P(
    Allocations, GlobalsAllocationFailures,
    ::testing::Values(
        GlobalsFailure{0, "KQZ Debug: Warning: Failed to allocate memory for module definition."},
        GlobalsFailure{1, "KQZ Debug: Warning: Failed to allocate memory for method definitions."},
        GlobalsFailure{2, "KQZ Debug: Warning: Failed to allocate memory for module definition."}));

}  // namespace
