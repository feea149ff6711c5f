// Packing of a bundle version text ("MM.m.b" with an optional stage) into the
// 32-bit vers-style number.
#ifndef CFSTANDIN_BUNDLE_VERSION_H
#define CFSTANDIN_BUNDLE_VERSION_H

#include <CoreFoundation/CoreFoundation.h>

#include <string_view>

namespace cfstandin::bundle {

// At most ten characters: a major of up to two digits (none is 0), then
// optionally ".", a one-digit minor, ".", a one-digit bug-fix; where a "." is
// missing the stage letter may follow at once (d, a, b, f), then up to three
// digits (0-255). The major digits go in bits 31-28 and 27-24 (one digit: in
// 27-24), minor in 23-20, bug-fix in 19-16, stage in 15-8 (d 0x20, a 0x40,
// b 0x60, f or none 0x80), the number in 7-0. 0 when the text does not fit.
UInt32 PackVersion(std::string_view text);

// The info dictionary's CFBundleNumericVersion made as the framework makes
// it: a string there is replaced by its packed number, a number is kept,
// anything else is removed; without one, a string CFBundleVersion gives it
// (0 included). The number is a 32-bit signed CFNumber.
void FixUpNumericVersion(CFMutableDictionaryRef info);

// CFBundleNumericVersion of an info dictionary as a version number (its low
// 32 bits); 0 when there is none.
UInt32 VersionNumberOfInfo(CFDictionaryRef info);

}  // namespace cfstandin::bundle

#endif
