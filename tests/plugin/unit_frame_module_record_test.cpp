// What the two kinds of module built at load share: the name's 100-byte
// buffer, and MarkProtected before the host has the module.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frame/class_extension.h"
#include "frame/debug_switch.h"
#include "frame/state.h"
#include "plugin/globals_module.h"
#include "support/frame_unit_host.h"

namespace {

void Getter() {}

enum class Kind { Extension, Globals };

// Builds and registers one module of `kind` on a module host, with `name` as
// the extended class (extension) or the part name (globals).
void BuildModule(Kind kind, const std::string &name) {
  if (kind == Kind::Globals) {
    gpartname = name.c_str();
    RegisterGlobalsModule();
    return;
  }
  REALmethodDefinition methods[1] = {
      {reinterpret_cast<REALproc>(&Getter), nullptr, "Probe as Integer", 0x4, 0, nullptr}};
  REALclassDefinition extension = {};
  extension.name = name.c_str();
  extension.methods = methods;
  extension.methodCount = 1;
  MyREALRegisterClassExtension(&extension);
}

struct NameCase {
  const char *label;
  Kind kind;
  std::string name;
  std::string expected;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.label; }

class ModuleNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ModuleNames, AreCutTo99Characters) {
  const NameCase &c = GetParam();
  FrameUnitHost unit(2015.0);

  BuildModule(c.kind, c.name);

  ASSERT_EQ(unit.host().callCount("PluginRegisterModule"), 1);
  ASSERT_NE(NewModule, nullptr);
  EXPECT_EQ(std::string(NewModule->name), c.expected);
  EXPECT_TRUE(unit.host().findModule(c.expected).has_value());
}

std::string As(size_t n) { return std::string(n, 'A'); }

INSTANTIATE_TEST_SUITE_P(
    Lengths, ModuleNames,
    ::testing::Values(NameCase{"Extension99", Kind::Extension, As(79), As(79) + "CFBundleExtensionKQZ"},
                      NameCase{"Extension100", Kind::Extension, As(80), As(80) + "CFBundleExtensionKQ"},
                      NameCase{"ExtensionLong", Kind::Extension, As(300), As(99)},
                      NameCase{"Globals99", Kind::Globals, As(89), As(89) + "GlobalsKQZ"},
                      NameCase{"Globals100", Kind::Globals, As(90), As(90) + "GlobalsKQ"}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.label); });

// The members of the plug-in's modules already carry a bit of the protected
// group, so MarkProtected shows only on a property word without one: here the
// shared "Debugging" record, given such a word for the test.
class ModuleMarking : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { DebuggingSharedProperties[0].mFlags = 0x2; }
  void TearDown() override { DebuggingSharedProperties[0].mFlags = saved_; }

 private:
  uint32_t saved_ = DebuggingSharedProperties[0].mFlags;
};

TEST_P(ModuleMarking, MarksTheMembersBeforeTheHostHasThem) {
  FrameUnitHost unit(2015.0);

  BuildModule(GetParam(), GetParam() == Kind::Globals ? "CFBundle" : "Application");

  ASSERT_EQ(unit.host().callCount("PluginRegisterModule"), 1);
  ASSERT_NE(NewModule, nullptr);
  std::optional<hostsim::ModuleCopy> module = unit.host().findModule(NewModule->name);
  ASSERT_TRUE(module);
  ASSERT_EQ(module->properties.size(), 1u);
  EXPECT_EQ(module->properties[0].flags, 0x42u);
  for (const hostsim::MethodCopy &method : module->methods) EXPECT_NE(method.flags & 0xF0u, 0u);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleMarking, ::testing::Values(Kind::Extension, Kind::Globals),
                         [](const ::testing::TestParamInfo<Kind> &info) {
                           return std::string(info.param == Kind::Globals ? "Globals" : "Extension");
                         });

}  // namespace
