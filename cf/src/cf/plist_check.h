// Checks run on a property list before libplist parses it. libplist 2.2
// aborts the process when a string or key holds a NUL character, recurses
// once per nesting level (its binary parser and its free), copies a shared
// binary object once per reference, and changes some values silently; a list
// that would meet any of these is refused up front, so it reads as broken.
#ifndef CFSTANDIN_PLIST_CHECK_H
#define CFSTANDIN_PLIST_CHECK_H

#include <cstdint>
#include <string_view>

namespace cfstandin::bundle {

// Arrays and dictionaries nested deeper than this make a list broken.
constexpr unsigned kMaxPlistDepth = 256;
// A binary list whose objects, each shared object counted every time it is
// reached, exceed this or the list's size in bytes is broken. Without shared
// arrays or dictionaries a list cannot exceed its size (every reference takes
// a byte at least), so the second bound refuses only the lists that expand.
constexpr uint64_t kMaxPlistExpandedObjects = uint64_t(1) << 20;

// A binary list (starting "bplist") is sound: its offsets lie inside the file,
// no string holds a NUL unit or (UTF-16) an unpaired surrogate, references
// form no cycle, and depth and expanded size are within the bounds above.
bool IsSoundBinaryList(std::string_view bytes);

// An XML list (UTF-8) is sound: no NUL byte, nesting within the bound, every
// <integer> a decimal or 0x-hexadecimal number in -2^63..2^64-1 and every
// <date> of the form 2001-01-01T00:00:00Z.
bool IsSoundXmlList(std::string_view bytes);

}  // namespace cfstandin::bundle

#endif
