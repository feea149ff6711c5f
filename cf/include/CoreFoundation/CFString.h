/* Strings of the CoreFoundation stand-in: UTF-16 code units inside. */
#ifndef CFSTANDIN_CFSTRING_H
#define CFSTANDIN_CFSTRING_H

#include <CoreFoundation/CFBase.h>

/* Declares string creation from bytes or UTF-16 units, reading back in a chosen encoding,
   comparison, and constant strings. Lengths, indexes and ranges count UTF-16 units, while buffer
   sizes for encoded output count bytes, so the two must not be mixed. */
CF_EXTERN_C_BEGIN

typedef UInt32 CFStringEncoding;

/* kCFStringEncodingUnicode and kCFStringEncodingUTF16 are the same number, so a switch cannot have
   a case for both. */
enum {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingNextStepLatin = 0x0B01,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUnicode = 0x0100,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingNonLossyASCII = 0x0BFF,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100,
  kCFStringEncodingUTF32 = 0x0c000100,
  kCFStringEncodingUTF32BE = 0x18000100,
  kCFStringEncodingUTF32LE = 0x1c000100
};

/* Zero cannot stand for "no encoding", because it is kCFStringEncodingMacRoman. */
enum { kCFStringEncodingInvalidId = 0xffffffffU };

/* Each option is a single bit, to be joined with `|`: case-insensitive and numeric together are 1
   | 64 = 65. */
typedef CFOptionFlags CFStringCompareFlags;
enum {
  kCFCompareCaseInsensitive = 1,
  kCFCompareBackwards = 4,
  kCFCompareAnchored = 8,
  kCFCompareNonliteral = 16,
  kCFCompareLocalized = 32,
  kCFCompareNumerically = 64
};

CF_EXPORT CFTypeID CFStringGetTypeID(void);

CF_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8 *bytes, CFIndex numBytes,
                                              CFStringEncoding encoding, Boolean isExternalRepresentation);
CF_EXPORT CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar *chars,
                                                   CFIndex numChars);
CF_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char *cStr,
                                                CFStringEncoding encoding);
CF_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);

/* A character above U+FFFF counts as two: "a" followed by U+1F600 has length 3. */
CF_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
CF_EXPORT UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
CF_EXPORT void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer);
/* `bufferSize` includes the closing zero byte, so three ASCII characters need 4; the result is
   false when the text does not fit or cannot be converted. */
CF_EXPORT Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize,
                                     CFStringEncoding encoding);
/* May be null even for a good string, when no such form is at hand; callers need
   CFStringGetCString to fall back on. */
CF_EXPORT const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
CF_EXPORT const UniChar *CFStringGetCharactersPtr(CFStringRef theString);
/* Returns the number of UTF-16 units converted; the bytes written go to `usedBufLen`. A null
   buffer only measures. */
CF_EXPORT CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                                   UInt8 lossByte, Boolean isExternalRepresentation, UInt8 *buffer,
                                   CFIndex maxBufLen, CFIndex *usedBufLen);
/* A worst case that leaves out the closing zero, so add one for a C string buffer. */
CF_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
CF_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                             CFStringCompareFlags compareOptions);
CF_EXPORT Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
CF_EXPORT Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);
CF_EXPORT Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);

/* A constant string: never freed, the same object for the same text. In the
 * framework CFSTR is a constant made by the compiler; here each use keeps the
 * object it was first given, so a later use costs one load, as a constant
 * does, and takes no lock. (Inside a function only: a GNU statement
 * expression.) */
CF_EXPORT CFStringRef __CFStringMakeConstantString(const char *cStr);
#if defined(__GNUC__)
/* Two threads may both find the kept pointer null and both make the string; that is harmless,
   since equal text yields the same object and they store the same pointer. The release store
   paired with the acquire load lets a thread that sees the pointer also see the finished object.
   The empty literals around `cStr` make anything but a string literal fail to compile. */
#define CFSTR(cStr)                                                         \
  (__extension__({                                                          \
    static CFStringRef __cfstr_kept;                                        \
    CFStringRef __cfstr = __atomic_load_n(&__cfstr_kept, __ATOMIC_ACQUIRE); \
    if (__cfstr == 0) {                                                     \
      __cfstr = __CFStringMakeConstantString("" cStr "");                   \
      __atomic_store_n(&__cfstr_kept, __cfstr, __ATOMIC_RELEASE);           \
    }                                                                       \
    __cfstr;                                                                \
  }))
#else
/* Without statement expressions there is nowhere to keep the object, so each use calls the
   function again. */
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")
#endif

CF_EXTERN_C_END

#endif
