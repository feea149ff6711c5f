// Reader of XML property lists: the markup read and the CoreFoundation objects
// built in one pass, with the framework's rules for every value.
#ifndef CFSTANDIN_XML_READER_H
#define CFSTANDIN_XML_READER_H

#include <CoreFoundation/CoreFoundation.h>

#include <string_view>

#include "plist/plist_bounds.h"

namespace cfstandin::plist {

// The root object of an XML list in UTF-8 (+1; arrays and dictionaries
// mutable), or null with the reason in `why`. No DTD is read, so no external
// entity ever is; an internal subset breaks the list, as in the framework.
CFTypeRef ReadXmlList(std::string_view utf8, ReadFailure *why);

}  // namespace cfstandin::plist

#endif
