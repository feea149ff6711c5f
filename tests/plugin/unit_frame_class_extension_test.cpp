// Class extensions: the two declaration splices with their buffer limits, and
// the module built from an extension record, on both kinds of host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/class_extension.h"
#include "frame/host_version.h"
#include "frame/state.h"
#include "support/frame_log_capture.h"
#include "support/frame_unit_host.h"

namespace {

// One declaration on its way through both splices. AddClassParameter turns declaration and
// className into the getter text, and MakeSetterDeclaration then works on that result, not on the
// original declaration. The setter column therefore holds the extends parameter as well as the
// assigned value.
struct SpliceCase {
  const char *declaration;
  const char *className;
  const char *getter;
  const char *setter;
};

class Splices : public ::testing::TestWithParam<SpliceCase> {};

// The assertions stop the test on a null result, because both the second splice and the string
// comparisons read through the pointer.
TEST_P(Splices, AddTheExtendedObjectAndTheAssignedValue) {
  const SpliceCase &c = GetParam();
  ZeroedPtr<char> getter = AddClassParameter(c.declaration, c.className);
  ASSERT_TRUE(getter);
  EXPECT_STREQ(getter.get(), c.getter);
  ZeroedPtr<char> setter = MakeSetterDeclaration(getter.get());
  ASSERT_TRUE(setter);
  EXPECT_STREQ(setter.get(), c.setter);
}

// The first splice goes in before the first blank, or just after an opening parenthesis if that
// comes first. The second replaces the first closing parenthesis with ", assigns value", keeps the
// rest and closes the list at the end. So "MainBundleKQZ(extends ref as Application) as
// CFBundleKQZ" becomes "MainBundleKQZ(extends ref as Application" + ", assigns value" + " as
// CFBundleKQZ" + ")".
INSTANTIATE_TEST_SUITE_P(
    Declarations, Splices,
    ::testing::Values(
        SpliceCase{"MainBundleKQZ as CFBundleKQZ", "Application",
                   "MainBundleKQZ(extends ref as Application) as CFBundleKQZ",
                   "MainBundleKQZ(extends ref as Application, assigns value as CFBundleKQZ)"},
        SpliceCase{"MainBundleKQZ as CFBundleKQZ", "ConsoleApplication",
                   "MainBundleKQZ(extends ref as ConsoleApplication) as CFBundleKQZ",
                   "MainBundleKQZ(extends ref as ConsoleApplication, assigns value as CFBundleKQZ)"},
        SpliceCase{
            "LocalizedString(key as CFStringKQZ) as CFStringKQZ", "CFBundleKQZ",
            "LocalizedString(extends ref as CFBundleKQZ, key as CFStringKQZ) as CFStringKQZ",
            "LocalizedString(extends ref as CFBundleKQZ, key as CFStringKQZ, assigns value as CFStringKQZ)"},
        SpliceCase{"Constructor", "CFBundleKQZ", "Constructor(extends ref as CFBundleKQZ)",
                   "Constructor(extends ref as CFBundleKQZ, assigns value)"},
        SpliceCase{"", "Application", "(extends ref as Application)",
                   "(extends ref as Application, assigns value)"},
        // A record without a declaration reads as an empty one.
        SpliceCase{nullptr, "Application", "(extends ref as Application)",
                   "(extends ref as Application, assigns value)"},
        // Empty parentheses give a well-formed list, without a dangling ", ".
        SpliceCase{"Reset()", "Application", "Reset(extends ref as Application)",
                   "Reset(extends ref as Application, assigns value)"},
        SpliceCase{"Count() as Integer", "Application", "Count(extends ref as Application) as Integer",
                   "Count(extends ref as Application, assigns value as Integer)"},
        // The first blank or parenthesis decides, whichever comes first.
        SpliceCase{"Go (x as Integer)", "App", "Go(extends ref as App) (x as Integer)",
                   "Go(extends ref as App, assigns value (x as Integer))"}));

// The input has not been through AddClassParameter, so there is no list to extend: the setter
// opens its own parenthesis at the first blank, "Name" + "(assigns value" + " as String" + ")".
TEST(SetterDeclaration, WithoutAClosingParenthesisTheBlankTakesTheValue) {
  ZeroedPtr<char> setter = MakeSetterDeclaration("Name as String");
  ASSERT_TRUE(setter);
  EXPECT_STREQ(setter.get(), "Name(assigns value as String)");
}

// Input and result of a single splice whose result reaches the buffer limit. Unlike SpliceCase,
// each function is called directly on the text, so the two limits can be tested apart.
struct LimitCase {
  std::string text;
  bool setter;  // MakeSetterDeclaration instead of AddClassParameter
  std::string expected;
};

class SpliceLimits : public ::testing::TestWithParam<LimitCase> {};

// The comparison covers the whole string, so it checks both where the cut falls and that the text
// still ends in a zero there.
TEST_P(SpliceLimits, CutAtTheBufferWithoutWritingPastIt) {
  const LimitCase &c = GetParam();
  ZeroedPtr<char> result =
      c.setter ? MakeSetterDeclaration(c.text.c_str()) : AddClassParameter(c.text.c_str(), "App");
  ASSERT_TRUE(result);
  EXPECT_EQ(std::string(result.get()), c.expected);
}

std::string As(size_t n) { return std::string(n, 'A'); }

// The text "(extends ref as App)" has 20 characters. Appended to 979 it ends exactly at 999, while
// after 985 only the 14 of "(extends ref a" fit. Spliced in before a blank the limit is 998: 990
// characters leave room for the 8 of "(extends", and 998 leave none.
INSTANTIATE_TEST_SUITE_P(Lengths, SpliceLimits,
                         ::testing::Values(
                             // A splice inside the text keeps at most 998 characters.
                             LimitCase{As(990) + " as Integer", false, As(990) + "(extends"},
                             LimitCase{As(997) + " as Integer", false, As(997) + "("},
                             LimitCase{As(998) + " as Integer", false, As(998)},
                             LimitCase{As(999) + " as Integer", false, As(998)},
                             LimitCase{As(1500) + "(x as Integer)", false, As(998)},
                             // Appended at the end: at most 999.
                             LimitCase{As(979), false, As(979) + "(extends ref as App)"},
                             LimitCase{As(985), false, (As(985) + "(extends ref as App)").substr(0, 999)},
                             LimitCase{As(999), false, As(999)}, LimitCase{As(1200), false, As(999)},
                             LimitCase{As(998) + ")", true, As(998)},
                             LimitCase{As(1100) + ") as X", true, As(998)},
                             LimitCase{As(990) + "(x) as Integer", true,
                                       (As(990) + "(x, assigns value as Integer)").substr(0, 998)}));

// The getter splice keeps 995 + 3 = 998 characters, which drops the blank and the closing
// parenthesis. The second splice then finds neither place to insert at, so it logs the text it was
// given and returns null. Callers have to expect null here even though no allocation failed.
TEST(SetterDeclaration, ASpliceCutBeforeItsBlankIsLoggedAndRefused) {
  FrameLogCapture log;
  ZeroedPtr<char> spliced = AddClassParameter((As(995) + " as X").c_str(), "Application");
  ASSERT_TRUE(spliced);
  ASSERT_EQ(std::string(spliced.get()), As(995) + "(ex");

  EXPECT_FALSE(MakeSetterDeclaration(spliced.get()));
  EXPECT_EQ(log.messages(), std::vector<std::string>{"KQZ Debug: Error: Keine Klammer in der Deklaration " +
                                                     As(995) + "(ex"});
}

// --- Registering an extension record --------------------------------------

void GetterOne() {}
// The bodies are empty because only the addresses count: the expectations tell the registered
// entries apart by comparing function pointers.
void SetterTwo() {}
void GetterThree() {}
void SetterThree() {}

// The records store every function as REALproc whatever its signature, hence the cast. The same
// cast on both sides makes the pointers comparable.
REALproc Proc(void (*f)()) { return reinterpret_cast<REALproc>(f); }

// Getter only, setter only, both.
struct TestExtension {
  // Only the first method refers to this attribute. A module entry with an attribute count of 1
  // therefore shows that fields other than function, declaration and flags were carried over too.
  REALattribute attribute{"Tag", "x"};
  REALmethodDefinition methods[3] = {
      {Proc(GetterOne), nullptr, "First as Integer", 0x4, 1, &attribute},
      {nullptr, Proc(SetterTwo), "Second as Integer", 0x4, 0, nullptr},
      {Proc(GetterThree), Proc(SetterThree), "Third(x as Integer) as String", 0x8, 0, nullptr},
  };
  // The record points into this same object, at methods, and methods points at attribute. A copied
  // TestExtension would still refer to the original's arrays, so use it in place and keep it alive
  // through the registration.
  REALclassDefinition record = {};
  // The count is free of the real array length of 3, so a test can pass 0 or a negative count
  // while the list itself stays valid.
  TestExtension(const char *className, int64_t count = 3) {
    record.name = className;
    record.methods = methods;
    record.methodCount = count;
    // This word has to change on a 2015 host: 0x40000 is cleared and 0x4 set. That makes it
    // visible whether the record went through the flag fix.
    record.mFlags = 0x40000;
  }
};

// The module pointer and the allocation failure setting are global. Both are put back around each
// test, or a leftover module would spoil the checks that NewModule is null after a failed
// registration.
class ExtensionRegistration : public ::testing::Test {
 protected:
  // NewModule keeps the last module handed to the host: each test starts
  // without one, also when the whole binary runs in one process (memcheck).
  void SetUp() override {
    // An index of -1 matches no allocation, so none is made to fail.
    CFStandInFailAllocationAt(-1);
    NewModule = nullptr;
  }
  void TearDown() override { CFStandInFailAllocationAt(-1); }
};

// Three records give four module methods, since a getter and a setter in one record become
// separate entries. Each entry has its function in the function field and a null setterFunction.
TEST_F(ExtensionRegistration, OnAModuleHostEveryGetterAndSetterBecomesAModuleMethodInOrder) {
  FrameUnitHost unit(2015.0);
  CurrentREALControlVersion = 13;
  TestExtension ext("Application");

  MyREALRegisterClassExtension(&ext.record);

  std::optional<hostsim::ModuleCopy> module = unit.host().findModule("ApplicationCFBundleExtensionKQZ");
  ASSERT_TRUE(module);
  // The host was handed the very record NewModule points to, not a copy of it.
  EXPECT_EQ(module->received, NewModule);
  EXPECT_EQ(module->version, 13);
  EXPECT_EQ(module->flags, 4u);
  struct Expected {
    REALproc function;
    const char *declaration;
    uint32_t flags;
  };
  // For a record with both functions the setter comes before the getter, though its text is
  // derived from the getter's. The flags gain 0x10 on the way: 0x4 becomes 0x14 and 0x8 becomes
  // 0x18.
  const Expected expected[] = {
      {Proc(GetterOne), "First(extends ref as Application) as Integer", 0x14},
      {Proc(SetterTwo), "Second(extends ref as Application, assigns value as Integer)", 0x14},
      {Proc(SetterThree), "Third(extends ref as Application, x as Integer, assigns value as String)", 0x18},
      {Proc(GetterThree), "Third(extends ref as Application, x as Integer) as String", 0x18},
  };
  ASSERT_EQ(module->methodCount, 4);
  ASSERT_EQ(module->methods.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(module->methods[i].function, expected[i].function) << i;
    EXPECT_EQ(module->methods[i].setterFunction, nullptr) << i;
    EXPECT_EQ(module->methods[i].declaration, expected[i].declaration) << i;
    EXPECT_EQ(module->methods[i].flags, expected[i].flags) << i;
  }
  EXPECT_EQ(module->methods[0].attributeCount, 1) << "the remaining fields are copied";
  // The test record has no properties; "Debugging" is the shared property that the module brings
  // along itself.
  ASSERT_EQ(module->properties.size(), 1u);
  EXPECT_EQ(module->properties[0].name, "Debugging");
  EXPECT_EQ(ext.record.mFlags, 0x4u) << "the extension record is fixed first, on every host";
}

class RecordHosts : public ::testing::TestWithParam<double> {};

// On these hosts the record goes to the host as it is, with only its version stamped. That also
// holds for a count of 0, which on a module host registers nothing.
TEST_P(RecordHosts, RegisterTheExtensionRecordItselfStamped) {
  FrameUnitHost unit(GetParam());
  CurrentREALControlVersion = RecordVersionFor(GetParam());
  for (int64_t count : {int64_t{3}, int64_t{0}}) {
    TestExtension ext("Application", count);
    // The host object serves both counts, so its call log is emptied first; otherwise the second
    // round would find two registrations.
    unit.host().clearLogs();

    MyREALRegisterClassExtension(&ext.record);

    std::vector<hostsim::ServiceCall> calls = unit.host().callsOf("PluginRegisterClassExtension");
    ASSERT_EQ(calls.size(), 1u) << "count " << count;
    EXPECT_EQ(calls[0].pointer, &ext.record);
    EXPECT_EQ(ext.record.version, CurrentREALControlVersion);
    EXPECT_EQ(unit.host().callCount("PluginRegisterModule"), 0);
  }
}

// The values lie on both sides of the module hosts: 2012.99 is still a record host while 2013.0,
// used below, is a module host, and 3000.0 is a record host again. A version that is not a number
// fails every ordered comparison and also ends up with the record.
INSTANTIATE_TEST_SUITE_P(Versions, RecordHosts,
                         ::testing::Values(0.0, 2012.0, 2012.99, 3000.0, 3100.5, std::nan("")));

// Nothing to build a method from. A count of 0 allocates nothing; a negative
// count, or a null list with a count, holds no method: the record is
// allocated (and released), the method warning logged, and the list never read.
TEST_F(ExtensionRegistration, AModuleHostRegistersNothingForAnExtensionWithoutMethods) {
  struct Empty {
    int64_t count;
    bool nullList;
    long allocations;
    std::vector<std::string> messages;
  };
  const std::vector<std::string> warned = {
      "KQZ Debug: Warning: Failed to allocate memory for method definitions."};
  // Only a count of exactly 0 leaves before the first allocation. With the others the module
  // record is allocated first, and then the lack of methods is found and logged.
  const Empty cases[] = {
      {0, false, 0, {}}, {-1, false, 1, warned}, {INT64_MIN, false, 1, warned}, {3, true, 1, warned}};
  for (const Empty &empty : cases) {
    SCOPED_TRACE("count " + std::to_string(empty.count) + (empty.nullList ? ", null list" : ""));
    FrameUnitHost unit(2013.0);
    FrameLogCapture log;
    TestExtension ext("Application", empty.count);
    // The count stays 3, so a walk that trusted it would read through the null pointer.
    if (empty.nullList) ext.record.methods = nullptr;
    // Taken after the host, the log and the record exist, so that the difference below holds the
    // registration's allocations alone.
    long allocations = CFStandInAllocationCount();

    MyREALRegisterClassExtension(&ext.record);

    EXPECT_EQ(unit.host().callCount("PluginRegisterModule"), 0);
    EXPECT_EQ(unit.host().callCount("PluginRegisterClassExtension"), 0);
    EXPECT_EQ(CFStandInAllocationCount() - allocations, empty.allocations);
    EXPECT_EQ(log.messages(), empty.messages);
    EXPECT_EQ(NewModule, nullptr) << "a module never registered is released";
  }
}

// The list is valid and its count is 1, but the entry has neither getter nor setter and so adds
// nothing to the module. The same warning stands for an empty result as for a failed allocation of
// the method array.
TEST_F(ExtensionRegistration, ARecordWithoutFunctionsLogsTheMethodWarning) {
  FrameUnitHost unit(2015.0);
  FrameLogCapture log;
  REALmethodDefinition empty[1] = {{nullptr, nullptr, "Nothing", 0x4, 0, nullptr}};
  REALclassDefinition record = {};
  record.name = "Application";
  record.methods = empty;
  record.methodCount = 1;

  MyREALRegisterClassExtension(&record);

  EXPECT_EQ(log.messages(), std::vector<std::string>{
                                "KQZ Debug: Warning: Failed to allocate memory for method definitions."});
  EXPECT_EQ(unit.host().callCount("PluginRegisterModule"), 0);
}

// A setter whose splice was cut before its blank: the extension fails,
// logged, its texts and method array released, nothing registered.
TEST_F(ExtensionRegistration, ASetterCutBeforeItsBlankFailsTheWholeExtension) {
  FrameUnitHost unit(2015.0);
  FrameLogCapture log;
  const std::string declaration = As(995) + " as X";
  // The first method is complete on its own. It shows that one bad setter also discards entries
  // that were already built.
  REALmethodDefinition methods[2] = {
      {Proc(GetterOne), nullptr, "First as Integer", 0x4, 0, nullptr},
      {nullptr, Proc(SetterTwo), declaration.c_str(), 0x4, 0, nullptr},
  };
  REALclassDefinition record = {};
  record.name = "Application";
  record.methods = methods;
  record.methodCount = 2;

  MyREALRegisterClassExtension(&record);

  EXPECT_EQ(log.messages(), std::vector<std::string>{"KQZ Debug: Error: Keine Klammer in der Deklaration " +
                                                     As(995) + "(ex"});
  EXPECT_EQ(unit.host().callCount("PluginRegisterModule"), 0);
  EXPECT_EQ(NewModule, nullptr) << "the half-built module is released";
}

// The index counts from 0, so 0 is the module record and 8 the name copy. An empty message list
// means that the registration gives up silently.
struct AllocationFailure {
  long at;  // which zeroed allocation of the registration fails
  std::vector<std::string> messages;
};

class ExtensionAllocationFailures : public ::testing::TestWithParam<AllocationFailure> {
 protected:
  void TearDown() override { CFStandInFailAllocationAt(-1); }
};

TEST_P(ExtensionAllocationFailures, AreLoggedAsWrittenAndRegisterNothing) {
  FrameUnitHost unit(2015.0);
  FrameLogCapture log;
  TestExtension ext("Application");
  // Set only after the host and the record are built, so that the index counts from the start of
  // the registration.
  CFStandInFailAllocationAt(GetParam().at);

  MyREALRegisterClassExtension(&ext.record);

  EXPECT_EQ(log.messages(), GetParam().messages);
  EXPECT_EQ(unit.host().callCount("PluginRegisterModule"), 0);
  EXPECT_EQ(NewModule, nullptr) << "the half-built module is released";
}

// Expected for the first allocation and the last, the module record and its name copy. A failure
// in the declaration copies between them logs nothing.
const char kModuleWarning[] = "KQZ Debug: Warning: Failed to allocate memory for module definition.";
const char kMethodWarning[] = "KQZ Debug: Warning: Failed to allocate memory for method definitions.";

// Order: module record, method array, then the declaration copies (first
// getter; second's splice and setter; third's splice, setter and getter),
// last the name copy.
INSTANTIATE_TEST_SUITE_P(Allocations, ExtensionAllocationFailures,
                         ::testing::Values(AllocationFailure{0, {kModuleWarning}},
                                           AllocationFailure{1, {kMethodWarning}}, AllocationFailure{2, {}},
                                           AllocationFailure{3, {}}, AllocationFailure{4, {}},
                                           AllocationFailure{5, {}}, AllocationFailure{6, {}},
                                           AllocationFailure{7, {}}, AllocationFailure{8, {kModuleWarning}}));

// Index 9 would be a tenth allocation. The registration succeeds because it makes nine, numbered 0
// to 8: the module record, the method array, 1 + 2 + 3 declaration copies and the name. If this
// test fails after a change, an allocation was added and the table above needs another row.
TEST_F(ExtensionRegistration, TheNinthAllocationIsTheLastOne) {
  FrameUnitHost unit(2015.0);
  TestExtension ext("Application");
  CFStandInFailAllocationAt(9);

  MyREALRegisterClassExtension(&ext.record);

  EXPECT_EQ(unit.host().callCount("PluginRegisterModule"), 1)
      << "the failure table above covers every allocation";
}

}  // namespace
