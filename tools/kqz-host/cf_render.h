// Values of CoreFoundation objects as the tool shows them: strings, numbers,
// booleans, arrays and dictionaries as themselves, a URL as its absolute string,
// data as base64, a date as an ISO 8601 string, anything else as its description.
#ifndef KQZ_HOST_CF_RENDER_H
#define KQZ_HOST_CF_RENDER_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "value.h"

namespace kqzhost {

// Null gives a null Value.
Value RenderCFValue(CFTypeRef object);
// A lone surrogate, which UTF-8 cannot hold, becomes U+FFFD.
std::string UTF8Of(CFStringRef string);
std::string AbsoluteURLString(CFURLRef url);
std::string Base64Of(const unsigned char *bytes, size_t count);
// Seconds since 2001-01-01 UTC as "2024-05-01T12:30:00Z" (milliseconds when
// not whole; years outside 0000-9999 in ISO 8601's expanded form, "+10000-...");
// beyond about 1.4e11 years, and for NaN and the infinities, "date out of range (...)".
std::string ISO8601Of(CFAbsoluteTime time);

}  // namespace kqzhost

#endif
