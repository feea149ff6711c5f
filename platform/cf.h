/* The CoreFoundation and CoreText declarations the plug-in uses: the real
 * framework headers on Apple systems, the stand-in's elsewhere (the include
 * path decides). CoreText is linked weakly: its functions may be null. */
#ifndef KQZ_PLATFORM_CF_H
#define KQZ_PLATFORM_CF_H

#include <CoreFoundation/CoreFoundation.h>
#include <CoreText/CoreText.h>

#if defined(__APPLE__)
#define KQZ_WEAK_IMPORT __attribute__((weak_import))
#else
#define KQZ_WEAK_IMPORT __attribute__((weak))
#endif

/* Re-declared weak, so a process without CoreText still loads the plug-in. */
extern "C" {
KQZ_WEAK_IMPORT CFTypeID CTFontGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTFontCollectionGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTFrameGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTFramesetterGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTGlyphInfoGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTLineGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTParagraphStyleGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTRunGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTTypesetterGetTypeID(void);
KQZ_WEAK_IMPORT CFTypeID CTRunDelegateGetTypeID(void);
}

#endif
