// Registrations: what reached the host, in order, copied as received, and a
// malformed declaration reported as a registration error.
#include <gtest/gtest.h>

#include <cstdlib>

#include "probe_fixture.h"

namespace {

using hostsim::RegistrationKind;

// Loads the probe plug-in and examines the host's record of what it registered: kinds in order,
// names, flags, and parsed declarations. Two further tests make the probe register something
// faulty by setting an environment variable around Load, then follow the error from the
// registration list to the audit and on to an attempted call.
TEST_F(ProbeTest, RegistrationsArriveInOrderAsReceived) {
  Load();
  std::vector<hostsim::Registration> regs = host->registrations();
  // Guards the fixed indexes 0 to 4 used below; more registrations may follow them.
  ASSERT_GE(regs.size(), 5u);
  std::vector<RegistrationKind> kinds;
  for (size_t i = 0; i < 5; ++i) kinds.push_back(regs[i].kind);
  EXPECT_EQ(kinds, (std::vector<RegistrationKind>{RegistrationKind::PluginVersion,
                                                  RegistrationKind::ClassExtension, RegistrationKind::Class,
                                                  RegistrationKind::Class, RegistrationKind::Module}));
  EXPECT_EQ(host->pluginVersion(), 13);
  const hostsim::ClassCopy &ext = regs[1].cls;
  EXPECT_EQ(ext.name, "Application");
  EXPECT_EQ(ext.flags, 0x200u);
  ASSERT_EQ(ext.methods.size(), 1u);
  EXPECT_EQ(ext.methods[0].flags, 0x200u);
  const hostsim::ClassCopy &probe = regs[3].cls;
  EXPECT_EQ(probe.superName, "ProbeBaseKQZ");
  EXPECT_EQ(probe.methodCount, 3);
  EXPECT_EQ(probe.methods[0].flags, 0x84u);
  EXPECT_NE(probe.received, nullptr);
  const hostsim::ModuleCopy &module = regs[4].module;
  EXPECT_EQ(module.name, "ProbeModuleKQZ");
  ASSERT_EQ(module.properties.size(), 1u);
  EXPECT_EQ(module.properties[0].flags, 0x26u);
  ASSERT_EQ(module.properties[0].attributes.size(), 1u);
  EXPECT_EQ(module.properties[0].attributes[0].name, "Hidden");
  EXPECT_TRUE(module.methods[1].parsed.declaration.extends);
  // Taken from the end rather than by index, so registrations added in between do not disturb it.
  EXPECT_EQ(regs.back().kind, RegistrationKind::Method);
  EXPECT_EQ(regs.back().method.declaration, "ProbeKind(file as folderitem) as integer");
  EXPECT_TRUE(host->registrationErrors().empty());
}

TEST_F(ProbeTest, MalformedDeclarationIsReportedLoudly) {
  // Has to be set before Load, because the plug-in registers while it is being loaded. It is
  // removed right after, so that later tests in this process load the usual probe.
  setenv("HOSTSIM_PROBE_MALFORMED", "1", 1);
  Load();
  unsetenv("HOSTSIM_PROBE_MALFORMED");
  std::vector<std::string> errors = host->registrationErrors();
  ASSERT_EQ(errors.size(), 1u);
  // The error quotes the whole declaration, which names the culprit among all registrations. Here
  // "x as" lacks its type.
  EXPECT_NE(errors[0].find("ProbeBroken(x as) as integer"), std::string::npos) << errors[0];
  hostsim::Audit audit = host->audit();
  EXPECT_FALSE(audit.clean());
  EXPECT_NE(audit.text().find("registration error"), std::string::npos);
  // A declaration that did not parse leaves nothing to call by that name.
  EXPECT_FALSE(host->callGlobal("ProbeBroken").called);
}

// Refused twice: reported when registered, and not called.
TEST_F(ProbeTest, AMethodWithoutAFunctionIsReportedAndNotCalled) {
  setenv("HOSTSIM_PROBE_NO_FUNCTION", "1", 1);
  Load();
  unsetenv("HOSTSIM_PROBE_NO_FUNCTION");
  std::vector<std::string> errors = host->registrationErrors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  // The declaration itself is well formed, so the single error is about the missing function
  // alone.
  EXPECT_NE(errors[0].find("method \"ProbeNothing as integer\" has no function"), std::string::npos)
      << errors[0];
  EXPECT_FALSE(host->audit().clean());
  hostsim::CallResult r = host->callGlobal("ProbeNothing");
  // The call fails with an error that gives the same reason as the registration, instead of
  // jumping through a null pointer.
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("has no function"), std::string::npos) << r.error;
}

}  // namespace
