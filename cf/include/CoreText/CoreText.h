/* The CoreText stand-in: only the type identifiers of its object types. */
#ifndef CTSTANDIN_CORETEXT_H
#define CTSTANDIN_CORETEXT_H

#include <CoreFoundation/CoreFoundation.h>

/* Declares one type identifier function for each CoreText object type, so that code can compare
   the result with CFGetTypeID; nothing here makes or draws such objects. */
CF_EXTERN_C_BEGIN

CF_EXPORT CFTypeID CTFontGetTypeID(void);
CF_EXPORT CFTypeID CTFontCollectionGetTypeID(void);
CF_EXPORT CFTypeID CTFrameGetTypeID(void);
CF_EXPORT CFTypeID CTFramesetterGetTypeID(void);
CF_EXPORT CFTypeID CTGlyphInfoGetTypeID(void);
CF_EXPORT CFTypeID CTLineGetTypeID(void);
CF_EXPORT CFTypeID CTParagraphStyleGetTypeID(void);
CF_EXPORT CFTypeID CTRunGetTypeID(void);
CF_EXPORT CFTypeID CTTypesetterGetTypeID(void);
CF_EXPORT CFTypeID CTRunDelegateGetTypeID(void);

CF_EXTERN_C_END

#endif
