// Reader of binary property lists: the trailer, the offset table and the
// object graph, checked and built into CoreFoundation objects in one pass.
#ifndef CFSTANDIN_BINARY_READER_H
#define CFSTANDIN_BINARY_READER_H

#include <CoreFoundation/CoreFoundation.h>

#include <string_view>

#include "plist/plist_bounds.h"

namespace cfstandin::plist {

// Whether the bytes claim the binary form ("bplist0" and any character).
bool HasBinaryListHeader(std::string_view bytes);

// The root object (+1; arrays and dictionaries mutable, each shared container
// built anew where it is reached), or null with the reason in `why`.
CFTypeRef ReadBinaryList(std::string_view bytes, ReadFailure *why);

}  // namespace cfstandin::plist

#endif
