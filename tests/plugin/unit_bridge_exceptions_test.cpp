// Internal exceptions to host exceptions: the translation rows, the raise's
// host call order and its failure rows, and the bounded nesting.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/build_string.h"
#include "bridge/exception_translation.h"
#include "bridge/raise_exception.h"
#include "support/frame_log_capture.h"
#include "support/frame_unit_host.h"

namespace {

using hostsim::HostConfig;

// An empty what() selects the short text: the row expects "Failed to allocate memory." with a full
// stop, while a bad_alloc with text gets a colon, a space and that text.
struct EmptyBadAlloc : std::bad_alloc {
  const char *what() const noexcept override { return ""; }
};
// what() may hand back a null pointer, and building a std::string from null is undefined. The
// expected "C++ Exception." therefore holds only if the pointer is tested before it is appended,
// with null treated like empty text.
struct NullWhat : std::exception {
  const char *what() const noexcept override { return nullptr; }
};
// A row has to match by is-a, not by exact type: this class still lands on the overflow row and
// gives "C++ reports overflow error: deep".
struct DerivedOverflow : std::overflow_error {
  DerivedOverflow() : std::overflow_error("deep") {}
};

// The exception is held as an exception_ptr because a parameter must be copyable while the thrown
// object keeps its full type. A std::exception held by value would be sliced and match the general
// row.
struct TranslationCase {
  std::exception_ptr exception;
  const char *hostClass;
  std::string message;
};

class Translations : public ::testing::TestWithParam<TranslationCase> {};

// Rethrowing brings back the stored object, and catching by reference keeps its dynamic type,
// which is all TranslationFor has to choose a row by. A parameter that does not derive from
// std::exception would escape this handler and fail the test.
TEST_P(Translations, PickTheFirstMatchingRow) {
  try {
    std::rethrow_exception(GetParam().exception);
  } catch (const std::exception &e) {
    HostExceptionText text = TranslationFor(e);
    EXPECT_STREQ(text.exceptionClass, GetParam().hostClass);
    EXPECT_EQ(text.message, GetParam().message);
  }
}

// E is deduced from the argument and becomes the thrown type, so pass the concrete exception.
// Through a base reference, E would be the base and the derived part would be lost.
template <class E>
std::exception_ptr Make(E e) {
  return std::make_exception_ptr(std::move(e));
}

// Order matters because the types nest: range_error, overflow_error and underflow_error are all
// runtime_errors, so a general row tried first would swallow them. length_error has no row of its
// own and falls through to RuntimeException, though out_of_range, also a logic_error, does not.
// The what() of bad_array_new_length differs between standard libraries, so its expected message
// is built from the call instead of written out.
INSTANTIATE_TEST_SUITE_P(
    Rows, Translations,
    ::testing::Values(
        TranslationCase{Make(EmptyBadAlloc{}), "OutOfMemoryException", "Failed to allocate memory."},
        TranslationCase{Make(std::bad_array_new_length{}), "OutOfMemoryException",
                        std::string("Failed to allocate memory: ") + std::bad_array_new_length{}.what()},
        TranslationCase{Make(std::range_error("r")), "OutOfBoundsException", "C++ reports range error: r"},
        TranslationCase{Make(std::out_of_range("index")), "OutOfBoundsException",
                        "C++ reports range error: index"},
        TranslationCase{Make(std::overflow_error("o")), "OutOfBoundsException",
                        "C++ reports overflow error: o"},
        TranslationCase{Make(DerivedOverflow{}), "OutOfBoundsException", "C++ reports overflow error: deep"},
        TranslationCase{Make(std::underflow_error("")), "OutOfBoundsException",
                        "C++ reports underflow error."},
        TranslationCase{Make(std::length_error("len")), "RuntimeException", "C++ Exception: len"},
        TranslationCase{Make(std::runtime_error("boom")), "RuntimeException", "C++ Exception: boom"},
        TranslationCase{Make(NullWhat{}), "RuntimeException", "C++ Exception."}));

// Service names of the host calls, in order.
std::vector<std::string> ServiceNames(const hostsim::Host &host) {
  std::vector<std::string> names;
  for (const hostsim::ServiceCall &call : host.calls()) names.push_back(call.service);
  return names;
}

TEST(RaiseException, CallsTheHostInTheWrittenOrderAndLeavesNoLock) {
  FrameUnitHost unit(2015.0);

  RaiseException("OutOfBoundsException", "Sorry, but there was an unnamed C++ Exception.");

  // The whole log is compared, so an extra call fails as much as a missing one. The message string
  // is built before the instance that will carry it, both properties are set before the raise, and
  // the two locks are given back after it, object first, then string.
  EXPECT_EQ(ServiceNames(unit.host()),
            (std::vector<std::string>{"REALBuildStringWithEncoding", "PluginNewInstance",
                                      "REALSetPropValueString", "REALSetPropValueInteger",
                                      "RuntimeRaiseException", "REALUnlockObject", "REALUnlockString"}));
  EXPECT_EQ(unit.host().raisedOutsideCalls(),
            std::vector<std::string>{"OutOfBoundsException: Sorry, but there was an unnamed C++ Exception."});
  std::vector<hostsim::ServiceCall> integers = unit.host().callsOf("REALSetPropValueInteger");
  // An assertion that stops the test, since the next lines index element 0.
  ASSERT_EQ(integers.size(), 1u);
  EXPECT_EQ(integers[0].text, "ErrorNumber");
  EXPECT_EQ(integers[0].number, 0);
  hostsim::Audit audit = unit.host().audit();
  EXPECT_TRUE(audit.objectsLockedByPlugin.empty() && audit.stringsLockedByPlugin.empty()) << audit.text();
}

// One host setup with the complete call log it must produce. An empty raised list means that no
// exception reached the host.
struct RaiseCase {
  const char *name;
  HostConfig config;
  const char *exceptionClass;
  // May be null, which stands for a nil message: no string is built, so none is unlocked either.
  const char *message;
  std::vector<std::string> services;
  std::vector<std::string> raised;
};

class RaiseRows : public ::testing::TestWithParam<RaiseCase> {};

// Each skipped step must take its matching unlock with it and leave the other unlock in place; the
// exact log and the lock audit check this together.
TEST_P(RaiseRows, SkipOnlyWhatTheHostCannotDo) {
  const RaiseCase &c = GetParam();
  FrameUnitHost unit(2015.0, c.config);

  RaiseException(c.exceptionClass, c.message);

  EXPECT_EQ(ServiceNames(unit.host()), c.services);
  EXPECT_EQ(unit.host().raisedOutsideCalls(), c.raised);
  hostsim::Audit audit = unit.host().audit();
  EXPECT_TRUE(audit.objectsLockedByPlugin.empty() && audit.stringsLockedByPlugin.empty()) << audit.text();
}

// PluginNewInstance appears twice when the first request yields nothing: NoSuchException fails,
// then RuntimeException is tried and carries the same "m". In NoInstance the second request fails
// too, so the properties, the raise and the object unlock drop out, but the string built earlier
// is still unlocked. NoRaise keeps both unlocks after a raise without effect. NoMessageBuilt has
// no string to unlock, yet still raises its own class with a nil message.
INSTANTIATE_TEST_SUITE_P(
    Rows, RaiseRows,
    ::testing::Values(RaiseCase{"UnknownClass",
                                {},
                                "NoSuchException",
                                "m",
                                {"REALBuildStringWithEncoding", "PluginNewInstance", "PluginNewInstance",
                                 "REALSetPropValueString", "REALSetPropValueInteger", "RuntimeRaiseException",
                                 "REALUnlockObject", "REALUnlockString"},
                                {"RuntimeException: m"}},
                      // The message is built as UTF-8: what the host reads back is the same text.
                      RaiseCase{"NonAsciiMessage",
                                {},
                                "RuntimeException",
                                "caf\u00E9",
                                {"REALBuildStringWithEncoding", "PluginNewInstance", "REALSetPropValueString",
                                 "REALSetPropValueInteger", "RuntimeRaiseException", "REALUnlockObject",
                                 "REALUnlockString"},
                                {"RuntimeException: caf\u00E9"}},
                      RaiseCase{"NullMessage",
                                {},
                                "RuntimeException",
                                nullptr,
                                {"PluginNewInstance", "REALSetPropValueString", "REALSetPropValueInteger",
                                 "RuntimeRaiseException", "REALUnlockObject"},
                                {"RuntimeException: (nil)"}},
                      RaiseCase{"NoInstance",
                                HostConfig{}.answersNull("PluginNewInstance"),
                                "RuntimeException",
                                "m",
                                {"REALBuildStringWithEncoding", "PluginNewInstance", "PluginNewInstance",
                                 "REALUnlockString"},
                                {}},
                      RaiseCase{"NoRaise",
                                HostConfig{}.answersNull("RuntimeRaiseException"),
                                "RuntimeException",
                                "m",
                                {"REALBuildStringWithEncoding", "PluginNewInstance", "REALSetPropValueString",
                                 "REALSetPropValueInteger", "RuntimeRaiseException", "REALUnlockObject",
                                 "REALUnlockString"},
                                {}},
                      RaiseCase{"NoMessageBuilt",
                                HostConfig{}.answersNull("REALBuildStringWithEncoding"),
                                "OutOfMemoryException",
                                "m",
                                {"REALBuildStringWithEncoding", "PluginNewInstance", "REALSetPropValueString",
                                 "REALSetPropValueInteger", "RuntimeRaiseException", "REALUnlockObject"},
                                {"OutOfMemoryException: (nil)"}}),
    [](const ::testing::TestParamInfo<RaiseCase> &info) { return std::string(info.param.name); });

struct ThrownCase {
  const char *name;
  // An exception_ptr can also hold a thrown value that is no std::exception, such as the int 42 in
  // the last row.
  std::exception_ptr exception;
  std::string raised;
  // True where the thrown value has no what() to quote. The log line is then expected, but only
  // while debugging is on.
  bool unnamedMessage;
};

// The instantiated suite is registered as Thrown/TranslatedFromBuild, so the plain tests further
// down that use the bare name form a suite of their own and do not use this fixture.
class TranslatedFromBuild : public ::testing::TestWithParam<ThrownCase> {};

// A host service that throws inside REALBuildUnicodeString: nil comes back,
// and the host sees its exception raised; the message itself still builds.
TEST_P(TranslatedFromBuild, BecomeHostExceptionsAndNil) {
  const ThrownCase &c = GetParam();
  // Host and log capture are created anew in each pass, so the raise of the first pass cannot
  // count in the second. The raised exception must be the same with debugging on or off.
  for (bool debugging : {false, true}) {
    FrameUnitHost unit(2015.0, HostConfig{}.throws("REALConvertString", c.exception));
    DebuggingEnabled.store(debugging);
    FrameLogCapture log;
    const uint16_t text[] = {'h', 'i'};

    // The size is in bytes, not units: two 16-bit units give 4.
    EXPECT_EQ(REALBuildUnicodeString(text, sizeof text, 0x0100), nullptr);

    EXPECT_EQ(unit.host().raisedOutsideCalls(), std::vector<std::string>{c.raised});
    std::vector<std::string> expected;
    // With five rows and two passes, only the Integer row with debugging on expects a line. In the
    // other nine runs the captured log must be empty.
    if (debugging && c.unnamedMessage) expected.push_back("KQZ Debug: Unnamed C++ Exception.");
    EXPECT_EQ(log.messages(), expected);
    hostsim::Audit audit = unit.host().audit();
    EXPECT_TRUE(audit.objectsLockedByPlugin.empty() && audit.stringsLockedByPlugin.empty()) << audit.text();
  }
}

// NonAsciiWhat shows that what() text passes through the translated message unchanged. The integer
// offers no text, so a fixed sentence takes its place.
INSTANTIATE_TEST_SUITE_P(
    Thrown, TranslatedFromBuild,
    ::testing::Values(ThrownCase{"OutOfRange", Make(std::out_of_range("index")),
                                 "OutOfBoundsException: C++ reports range error: index", false},
                      ThrownCase{"EmptyBadAlloc", Make(EmptyBadAlloc{}),
                                 "OutOfMemoryException: Failed to allocate memory.", false},
                      ThrownCase{"Overflow", Make(std::overflow_error("big")),
                                 "OutOfBoundsException: C++ reports overflow error: big", false},
                      ThrownCase{"NonAsciiWhat", Make(std::runtime_error("caf\u00E9")),
                                 "RuntimeException: C++ Exception: caf\u00E9", false},
                      ThrownCase{"Integer", std::make_exception_ptr(42),
                                 "RuntimeException: Sorry, but there was an unnamed C++ Exception.", true}),
    [](const ::testing::TestParamInfo<ThrownCase> &info) { return std::string(info.param.name); });

// Every string build throws: the message of the translated exception cannot
// be built either, so the raise carries a nil message and the nesting stops.
TEST(TranslatedFromBuild, ANestedFailureRaisesOnceWithANilMessage) {
  // The same service builds both the requested text and the exception's message, so one throwing
  // entry makes the first attempt and its error report fail alike.
  FrameUnitHost unit(2015.0,
                     HostConfig{}.throws("REALBuildStringWithEncoding", Make(std::out_of_range("again"))));

  EXPECT_EQ(REALBuildUnicodeString("abc", 3, 0x08000100), nullptr);

  // One call for "abc" and one for the message of its translated exception. A third would mean
  // that the failed message build had itself been translated and reported, which could repeat
  // without end.
  EXPECT_EQ(unit.host().callCount("REALBuildStringWithEncoding"), 2);
  EXPECT_EQ(unit.host().callCount("RuntimeRaiseException"), 1);
  std::vector<hostsim::ServiceCall> messages = unit.host().callsOf("REALSetPropValueString");
  ASSERT_EQ(messages.size(), 1u);
  // The property is still set, with nil as its value, so the single raise goes ahead without text.
  EXPECT_EQ(messages[0].string, nullptr);
}

// A host that throws from the raise path itself: nothing escapes, no lock stays.
TEST(TranslatedFromBuild, AThrowingRaiseServiceEndsQuietly) {
  // The first throw starts the translation. The second comes while ErrorNumber is being set, when
  // the message string and the exception object are both already held.
  FrameUnitHost unit(2015.0, HostConfig{}
                                 .throws("REALConvertString", Make(std::runtime_error("first")))
                                 .throws("REALSetPropValueInteger", Make(std::runtime_error("second"))));
  const uint16_t text[] = {'h', 'i'};

  EXPECT_EQ(REALBuildUnicodeString(text, sizeof text, 0x0100), nullptr);

  // Setting ErrorNumber precedes the raise, so the second throw ends the attempt before the host
  // is asked to raise.
  EXPECT_EQ(unit.host().callCount("RuntimeRaiseException"), 0);
  // The unlocks normally follow the raise, which is not reached here; the empty lists show that
  // both locks are released on the way out as well.
  hostsim::Audit audit = unit.host().audit();
  EXPECT_TRUE(audit.objectsLockedByPlugin.empty() && audit.stringsLockedByPlugin.empty()) << audit.text();
}

}  // namespace
