/* Test seam of the CoreText stand-in: one instance of each of its types. */
#ifndef CTSTANDIN_TESTING_H
#define CTSTANDIN_TESTING_H

#include <CoreText/CoreText.h>

CF_EXTERN_C_BEGIN

/* A new instance (+1) of the CoreText type with this identifier, or null
 * when the identifier is not a CoreText one. */
CF_EXPORT CFTypeRef CTStandInCreateInstance(CFTypeID typeID);

CF_EXTERN_C_END

#endif
