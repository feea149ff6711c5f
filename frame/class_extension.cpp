// Class extensions as records or as modules, and the declaration splices.
#include "frame/class_extension.h"

#include <cstdio>
#include <cstring>

#include "frame/accessors.h"
#include "frame/flag_fixups.h"
#include "frame/host_version.h"
#include "frame/log.h"
#include "frame/module_record.h"
#include "frame/state.h"

namespace {

// The text up to `p`, then `format` with `argument` and `rest`, in a zeroed
// 1000-byte buffer. The formatted part may use 999 - p bytes. A splice point
// at or past 998 keeps 998 characters of the text, so no declaration, however
// long, writes past the buffer.
ZeroedPtr<char> Splice(const char *text, size_t p, const char *format, const char *argument,
                       const char *rest) {
  char buffer[kDeclarationBufferSize] = {};
  constexpr size_t kLastSplicePoint = kDeclarationBufferSize - 2;
  size_t kept = p < kLastSplicePoint ? p : kLastSplicePoint;
  std::memcpy(buffer, text, kept);
  size_t room = kDeclarationBufferSize - 1 - kept;
  if (argument != nullptr) {
    std::snprintf(buffer + kept, room, format, argument, rest);
  } else {
    std::snprintf(buffer + kept, room, format, rest);
  }
  return CopyText(buffer);
}

ZeroedPtr<char> AppendClassParameter(const char *declaration, const char *className) {
  char buffer[kDeclarationBufferSize] = {};
  std::snprintf(buffer, sizeof buffer, "%s(extends ref as %s)", declaration, className);
  return CopyText(buffer);
}

// A negative count, or a null list, holds no method: nothing is read.
int64_t CountModuleMethods(const REALclassDefinition &extension) {
  int64_t count = 0;
  if (extension.methods == nullptr) return 0;
  for (int64_t i = 0; i < extension.methodCount; ++i) {
    count += extension.methods[i].function != nullptr ? 1 : 0;
    count += extension.methods[i].setterFunction != nullptr ? 1 : 0;
  }
  return count;
}

REALmethodDefinition ModuleMethod(const REALmethodDefinition &source, REALproc function,
                                  const char *declaration) {
  REALmethodDefinition method = source;
  method.function = function;
  method.setterFunction = nullptr;
  method.declaration = declaration;
  method.mFlags = source.mFlags | kModuleMethodBit;
  return method;
}

bool IsRecordHost(double hostVersion) {
  // The negation of the module test, so a host whose version is not a number
  // gets class extensions, like its global functions, not a mix.
  return !TakesModules(hostVersion);
}

}  // namespace

ZeroedPtr<char> AddClassParameter(const char *declaration, const char *className) {
  if (declaration == nullptr) declaration = "";  // a record without a declaration reads as an empty one
  size_t p = std::strcspn(declaration, " (");
  if (declaration[p] == ' ')
    return Splice(declaration, p, "(extends ref as %s)%s", className, declaration + p);
  if (declaration[p] == '(') {
    const char *rest = declaration + p + 1;
    // An empty parameter list gets no dangling ", ".
    const char *format = rest[0] == ')' ? "(extends ref as %s%s" : "(extends ref as %s, %s";
    return Splice(declaration, p, format, className, rest);
  }
  return AppendClassParameter(declaration, className);
}

ZeroedPtr<char> MakeSetterDeclaration(const char *text) {
  if (const char *close = std::strchr(text, ')')) {
    return Splice(text, static_cast<size_t>(close - text), ", assigns value%s)", nullptr, close + 1);
  }
  if (const char *blank = std::strchr(text, ' ')) {
    return Splice(text, static_cast<size_t>(blank - text), "(assigns value%s)", nullptr, blank);
  }
  LogMessageX("%s%s %s", kDebugPrefix, "Error: Keine Klammer in der Deklaration", text);
  return nullptr;
}

void MyREALRegisterClassExtension(REALclassDefinition *extension) {
  FixFlags(extension);
  if (IsRecordHost(HostVersion())) {
    extension->version = CurrentREALControlVersion;
    REALRegisterClassExtension(extension);
    return;
  }
  if (extension->methodCount == 0) return;

  char name[kModuleNameBufferSize] = {};
  std::snprintf(name, sizeof name, "%s%s%s", extension->name, gpartname, "ExtensionKQZ");

  PendingModule module(Declarations::OwnedByModule);
  // No method to build (a list without functions, a negative count, a null
  // list): the record is allocated, the method warning logged.
  if (!module.allocate(CountModuleMethods(*extension))) return;

  REALmethodDefinition *methods = module.methods();
  int64_t made = 0;
  for (int64_t i = 0; i < extension->methodCount; ++i) {
    const REALmethodDefinition &source = extension->methods[i];
    if (source.setterFunction != nullptr) {
      ZeroedPtr<char> spliced = AddClassParameter(source.declaration, extension->name);
      if (!spliced) return;
      ZeroedPtr<char> setter = MakeSetterDeclaration(spliced.get());
      if (!setter) return;
      methods[made++] = ModuleMethod(source, source.setterFunction, setter.release());
    }
    if (source.function != nullptr) {
      ZeroedPtr<char> getter = AddClassParameter(source.declaration, extension->name);
      if (!getter) return;
      methods[made++] = ModuleMethod(source, source.function, getter.release());
    }
  }

  if (!module.fill(name)) return;
  module.registerWithHost();
}
