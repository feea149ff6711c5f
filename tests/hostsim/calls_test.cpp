// Calls made the way host code makes them: overloads chosen by argument class,
// extension methods on the application objects, module properties, raised
// host exceptions.
#include <gtest/gtest.h>

#include "probe_fixture.h"

namespace {

using hostsim::Arg;

// Calls the probe plug-in's members by name, as host code would, and checks which function answers
// and what comes back. A call that matches no member, or more than one, is refused before it
// starts and leaves called false, while one that runs and raises has called true and fills in
// exception. Each test calls Load first, since the plug-in's members can't be reached before that.
// In the overload test the results tell the variants apart: 1 for CFURLKQZ and 2 for FolderItem,
// which a nil also reaches if it names that class, while a bare null is ambiguous.
TEST_F(ProbeTest, OverloadIsChosenByTheArgumentsClass) {
  Load();
  hostsim::Object url = host->newObject("CFURLKQZ");
  hostsim::Object file = host->newFolderItem("/tmp");
  hostsim::Object text = host->newObject("CFStringKQZ");
  EXPECT_EQ(Integer(host->callGlobal("ProbeKind", {url})), 1);
  EXPECT_EQ(Integer(host->callGlobal("ProbeKind", {file})), 2);
  EXPECT_EQ(Integer(host->callGlobal("ProbeKind", {Arg::nil("FolderItem")})), 2);
  hostsim::CallResult ambiguous = host->callGlobal("ProbeKind", {nullptr});
  EXPECT_FALSE(ambiguous.called);
  EXPECT_NE(ambiguous.error.find("ambiguous"), std::string::npos) << ambiguous.error;
  hostsim::CallResult wrong = host->callGlobal("ProbeKind", {text});
  EXPECT_FALSE(wrong.called);
  EXPECT_NE(wrong.error.find("no overload"), std::string::npos) << wrong.error;
}

struct MemberCase {
  const char *label;
  const char *receiverClass;  // "" for a global or module call
  const char *member;
  int64_t argument;  // passed when non-negative
  int64_t expected;
};

class MemberCall : public ProbeTest, public ::testing::WithParamInterface<MemberCase> {};

TEST_P(MemberCall, ReachesTheRegisteredFunction) {
  Load();
  const MemberCase &c = GetParam();
  std::vector<Arg> args;
  if (c.argument >= 0) args.push_back(Arg::integer(c.argument));
  hostsim::CallResult r;
  hostsim::Object receiver;
  // An empty class name sends the call through callGlobal, which finds a module's method by its
  // bare name and by its qualified one: 4 gives 8 through the first, 5 gives 10 through the
  // second.
  if (*c.receiverClass) {
    receiver = host->newObject(c.receiverClass);
    r = host->callMethod(receiver, c.member, args);
  } else {
    r = host->callGlobal(c.member, args);
  }
  EXPECT_EQ(Integer(std::move(r)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MemberCall,
    ::testing::Values(MemberCase{"instanceMethod", "ProbeKQZ", "Twice", 21, 42},
                      MemberCase{"moduleMethod", "", "ModuleTwice", 4, 8},
                      MemberCase{"qualifiedModuleMethod", "", "ProbeModuleKQZ.ModuleTwice", 5, 10},
                      MemberCase{"classExtension", "Application", "ProbeWho", -1, 1},
                      MemberCase{"moduleExtension", "ConsoleApplication", "ProbeWhoModule", -1, 2}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ProbeTest, ExtensionIsOnlyOnItsClass) {
  Load();
  hostsim::Object console = host->newObject("ConsoleApplication");
  // ProbeWho extends Application, and the table above reaches it there. ConsoleApplication has an
  // extension of its own, ProbeWhoModule, but must not answer to this one.
  hostsim::CallResult r = host->callMethod(console, "ProbeWho");
  EXPECT_FALSE(r.called);
}

TEST_F(ProbeTest, ModulePropertyGetterAndSetterTakeASigned8BitValue) {
  Load();
  EXPECT_EQ(Integer(host->getProperty("ProbeModuleKQZ", "Switch")), 0);
  // Setting 2 reads back as 1, so the property keeps on or off and not the number given. An empty
  // module name reaches the same property: after false is set that way, it reads 0.
  ASSERT_TRUE(host->setProperty("ProbeModuleKQZ", "Switch", Arg::integer(2)).ok());
  EXPECT_EQ(Integer(host->getProperty("ProbeModuleKQZ", "Switch")), 1);
  ASSERT_TRUE(host->setProperty("", "Switch", Arg::boolean(false)).ok());
  EXPECT_EQ(Integer(host->getProperty("", "Switch")), 0);
}

struct RaiseCase {
  const char *label;
  const char *requestedClass;
  // Differs from the requested class only when the host doesn't know that one: NoSuchException
  // arrives as RuntimeException.
  const char *raisedClass;
};

class RaisedException : public ProbeTest, public ::testing::WithParamInterface<RaiseCase> {};

TEST_P(RaisedException, EndsTheCallAndCanBeInspected) {
  Load();
  hostsim::String cls = Text(GetParam().requestedClass);
  hostsim::String message = Text("C++ reports range error: index");
  hostsim::CallResult r = host->callGlobal("ProbeRaise", {cls, message});
  ASSERT_TRUE(r.called) << r.error;
  // Has to hold before the lines below look inside exception.
  ASSERT_TRUE(r.exception);
  EXPECT_EQ(r.exception->className, GetParam().raisedClass);
  EXPECT_EQ(r.exception->message, "C++ reports range error: index");
  EXPECT_EQ(r.exception->errorNumber, 7);
  EXPECT_EQ(host->integerProperty(r.exception->object.get(), "ErrorNumber"), 7);
  // Raising must leave no lock of the plug-in's on the exception object; the result still keeps
  // the object alive at this point.
  EXPECT_EQ(host->pluginLocks(r.exception->object.get()), 0);
  // Emptying the result lets go of the exception object, the last one alive, so the count can
  // reach 0. Checked any earlier, it would still include that object. The strings cls and message
  // are still held, but they don't count as objects or as the plug-in's leftovers.
  r = {};
  EXPECT_EQ(host->liveObjectCount(), 0u);
  EXPECT_TRUE(host->audit().clean()) << host->audit().text();
}

INSTANTIATE_TEST_SUITE_P(
    Classes, RaisedException,
    ::testing::Values(RaiseCase{"outOfBounds", "OutOfBoundsException", "OutOfBoundsException"},
                      RaiseCase{"outOfMemory", "OutOfMemoryException", "OutOfMemoryException"},
                      RaiseCase{"unknownFallsBack", "NoSuchException", "RuntimeException"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ProbeTest, ExceptionMessageKeepsItsInitialValueWhenNotSet) {
  // Without REALSetPropValueString the probe's text can't be stored in the exception, so "lost"
  // must not turn up. The exception is still raised.
  Load(hostsim::HostConfig{}.lacks("REALSetPropValueString"));
  hostsim::CallResult r = host->callGlobal("ProbeRaise", {Text("RuntimeException"), Text("lost")});
  ASSERT_TRUE(r.exception);
  EXPECT_EQ(r.exception->message, "");
}

}  // namespace
