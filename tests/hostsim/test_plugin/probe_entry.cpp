// The probe plug-in's tables and entry point: a class chain, a module with a
// property, a class extension and global methods, registered through the
// host's records. HOSTSIM_PROBE_MALFORMED set at load adds a malformed
// declaration, HOSTSIM_PROBE_NO_FUNCTION a method without a function.
#include <cstdlib>

#include "probe_members.h"
#include "probe_services.h"

namespace probe {
namespace {

// Casts a member function to the one pointer type the tables hold. The cast discards the
// signature, so the compiler cannot compare a function with its declaration text: change both
// together.
template <class F>
REALproc Proc(F f) {
  return reinterpret_cast<REALproc>(f);
}

// Each entry pairs a function with the declaration text the host sees, so "ProbeTryBuild(text as
// string) as integer" must stay in step with int64_t ProbeTryBuild(REALstring). The last two
// entries share the name ProbeKind and differ only in parameter type; their functions return 1 and
// 2, so the result tells which overload the host chose.
REALmethodDefinition gGlobals[] = {
    {Proc(ProbeCount), nullptr, "ProbeCount as integer", 4, 0, nullptr},
    {Proc(ProbeVersion), nullptr, "ProbeVersion as Integer", 4, 0, nullptr},
    {Proc(ProbeMake), nullptr, "ProbeMake(className as string) as CFObjectKQZ", 4, 0, nullptr},
    {Proc(ProbeLeak), nullptr, "ProbeLeak(className as string) as integer", 4, 0, nullptr},
    {Proc(ProbeLeakString), nullptr, "ProbeLeakString as integer", 4, 0, nullptr},
    {Proc(ProbeRaise), nullptr, "ProbeRaise(className as string, message as string)", 4, 0, nullptr},
    {Proc(ProbeTryBuild), nullptr, "ProbeTryBuild(text as string) as integer", 4, 0, nullptr},
    {Proc(ProbeRetain), nullptr, "ProbeRetain(obj as CFObjectKQZ) as integer", 4, 0, nullptr},
    {Proc(ProbeRelease), nullptr, "ProbeRelease(obj as CFObjectKQZ) as integer", 4, 0, nullptr},
    {Proc(ProbeMark), nullptr, "ProbeMark(obj as CFObjectKQZ)", 4, 0, nullptr},
    {Proc(ProbeUnlockArgument), nullptr, "ProbeUnlockArgument(obj as CFObjectKQZ)", 4, 0, nullptr},
    {Proc(ProbeUnlockText), nullptr, "ProbeUnlockText(s as string)", 4, 0, nullptr},
    {Proc(ProbeSame), nullptr, "ProbeSame(obj as CFObjectKQZ) as CFObjectKQZ", 4, 0, nullptr},
    {Proc(ProbeThrow), nullptr, "ProbeThrow as integer", 4, 0, nullptr},
    {Proc(ProbeKindURL), nullptr, "ProbeKind(url as CFURLKQZ) as integer", 4, 0, nullptr},
    {Proc(ProbeKindFile), nullptr, "ProbeKind(file as folderitem) as integer", 4, 0, nullptr},
};

// The function pointer is valid; only the text is broken, since "x as" names no type.
REALmethodDefinition gMalformed = {Proc(ProbeCount), nullptr, "ProbeBroken(x as) as integer", 4, 0, nullptr};
// The reverse case: a well-formed declaration with null in the function's place.
REALmethodDefinition gNoFunction = {nullptr, nullptr, "ProbeNothing as integer", 4, 0, nullptr};

// Has no method table, so what it adds to the chain is its constructor and destructor, which log
// "base+" and "base-".
REALclassDefinition gBaseClass = {13,
                                  "ProbeBaseKQZ",
                                  "CFObjectKQZ",
                                  8,
                                  BaseConstructor,
                                  BaseDestructor,
                                  nullptr,
                                  0,
                                  nullptr,
                                  0,
                                  4,
                                  nullptr,
                                  0,
                                  nullptr,
                                  0};

// Instance methods receive the object as a first argument that the text does not list: "Twice(n as
// Integer)" is ProbeTwiceOn(REALobject, int64_t). A new entry also needs the count 3 in
// gProbeClass raised.
REALmethodDefinition gProbeMethods[] = {
    {Proc(ProbeConstructorMethod), nullptr, "Constructor", 0x84, 0, nullptr},
    {Proc(ProbeTag), nullptr, "Tag as Integer", 4, 0, nullptr},
    {Proc(ProbeTwiceOn), nullptr, "Twice(n as Integer) as Integer", 4, 0, nullptr},
};
// Kept apart from the instance methods because ProbeEvents takes no object, so the log can still
// be read after the instances are destroyed.
REALmethodDefinition gProbeShared[] = {
    {Proc(ProbeEvents), nullptr, "Events as String", 4, 0, nullptr},
};
// Names ProbeBaseKQZ as its super class, which is why that class is registered first. The 3 and
// the 1 are the lengths of the two method tables.
REALclassDefinition gProbeClass = {13,
                                   "ProbeKQZ",
                                   "ProbeBaseKQZ",
                                   8,
                                   ProbeConstructor,
                                   ProbeDestructor,
                                   nullptr,
                                   0,
                                   gProbeMethods,
                                   3,
                                   4,
                                   nullptr,
                                   0,
                                   gProbeShared,
                                   1};

REALmethodDefinition gAppMethods[] = {{Proc(ProbeWho), nullptr, "ProbeWho as integer", 0x200, 0, nullptr}};
// Uses the class record to add a method to a class the plug-in does not define, hence no super
// class, constructor or destructor.
REALclassDefinition gAppExtension = {13, "Application", nullptr, 0, nullptr, nullptr, nullptr, 0, gAppMethods,
                                     1,  0x200,         nullptr, 0, nullptr, 0};

REALattribute gHidden[] = {{"Hidden", ""}};
// The property's table, unrelated to the int8_t of the same name in probe_members.cpp that holds
// the value; each is local to its own file. Boolean travels as int8_t in both accessors.
REALproperty gSwitch[] = {{"Switch", "Boolean", 0x26, Proc(GetSwitch), Proc(SetSwitch), 1, gHidden}};
// With "extends" the receiver is a declared parameter, whereas ProbeWho gets its object without
// declaring it. ProbeTwice takes no object at all.
REALmethodDefinition gModuleMethods[] = {
    {Proc(ProbeTwice), nullptr, "ModuleTwice(n as integer) as integer", 0x14, 0, nullptr},
    {Proc(ProbeWhoModule), nullptr, "ProbeWhoModule(extends ref as ConsoleApplication) as integer", 0x14, 0,
     nullptr},
};
REALmoduleDefinition gModule = {13, "ProbeModuleKQZ", gModuleMethods, 2, gSwitch, 1, nullptr, 0, 4};

}  // namespace
}  // namespace probe

// Unmangled and exported so the host can find it by name. Each service is tested before use, so a
// host that lacks one loses only the registrations that go through it.
extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver) {
  using namespace probe;
  // Must come before the first Service call, which answers null as long as gResolver is null.
  gResolver = resolver;
  if (!resolver) return;
  // The flag is kept apart from the number so that ProbeVersion can tell a host without this
  // service from one that answers 0.
  if (auto version = Service<REALGetRBVersionProc>("REALGetRBVersion")) {
    gVersion = version();
    gHasVersion = true;
  }
  if (auto announce = Service<RegisterPluginVersionProc>("RegisterPluginVersion")) announce(13);
  if (auto extend = Service<PluginRegisterClassProc>("PluginRegisterClassExtension")) extend(&gAppExtension);
  if (auto add = Service<PluginRegisterClassProc>("PluginRegisterClass")) {
    add(&gBaseClass);
    add(&gProbeClass);
  }
  if (auto module = Service<PluginRegisterModuleProc>("PluginRegisterModule")) module(&gModule);
  auto method = Service<PluginRegisterMethodProc>("PluginRegisterMethod");
  // What was registered above stays; the global methods and both optional ones are skipped.
  if (!method) return;
  // Iterates by reference so the host gets the address of the static entry, not of a loop copy
  // that dies with the iteration.
  for (REALmethodDefinition &m : gGlobals) method(&m);
  // Only the variable's presence counts: setting it to "0" adds the method too.
  if (std::getenv("HOSTSIM_PROBE_MALFORMED")) method(&gMalformed);
  if (std::getenv("HOSTSIM_PROBE_NO_FUNCTION")) method(&gNoFunction);
}
