// Class extensions: registered as such on older hosts, or rebuilt as a
// module whose methods take the extended object as first parameter.
#ifndef KQZ_FRAME_CLASS_EXTENSION_H
#define KQZ_FRAME_CLASS_EXTENSION_H

#include "frame/zeroed_buffer.h"
#include "platform/host_records.h"

inline constexpr size_t kDeclarationBufferSize = 1000;

// `declaration` with "extends ref as <className>" as its first parameter; a
// heap text, or empty when memory runs out.
ZeroedPtr<char> AddClassParameter(const char *declaration, const char *className);

// The setter form of a text made by AddClassParameter: "assigns value" as the
// last parameter. Empty when memory runs out or the text holds neither a
// closing parenthesis nor a blank (that case is logged).
ZeroedPtr<char> MakeSetterDeclaration(const char *withClassParameter);

void MyREALRegisterClassExtension(REALclassDefinition *extension);

#endif
