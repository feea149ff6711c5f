// Packing of a bundle version text ("MM.m.b" with an optional stage) into the
// 32-bit vers-style number.
#ifndef CFSTANDIN_BUNDLE_VERSION_H
#define CFSTANDIN_BUNDLE_VERSION_H

#include <CoreFoundation/CoreFoundation.h>

#include <optional>
#include <string_view>

namespace cfstandin::bundle {

// Major (0-99) as two BCD digits in bits 31-24, minor (0-9) in 23-20, bug-fix
// (0-9) in 19-16, stage (d 0x20, a 0x40, b 0x60, f or none 0x80) in 15-8 and
// the stage number (0-255) in 7-0. Nothing when the text does not fit.
std::optional<UInt32> PackVersion(std::string_view text);

// The version number of a CFBundleVersion value: a number as it is (when it is
// a whole number that fits 32 bits), a string packed as above.
std::optional<UInt32> VersionNumberOf(CFTypeRef value);

}  // namespace cfstandin::bundle

#endif
