/* The further CoreFoundation types of the stand-in, each with a way to make one. */
#ifndef CFSTANDIN_CFMISC_H
#define CFSTANDIN_CFMISC_H

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>

/* Declares several small object types that share the creation and ownership rules of the rest of
   the library: Create results are released by the caller, Get results are borrowed. Sets and bags
   take a callback table as arrays do, with hashing added. */
CF_EXTERN_C_BEGIN

typedef const struct __CFSet *CFSetRef;
/* Values that `equal` calls the same must get the same number from `hash`, or a lookup can miss a
   value that is present. */
typedef struct {
  CFIndex version;
  const void *(*retain)(CFAllocatorRef allocator, const void *value);
  void (*release)(CFAllocatorRef allocator, const void *value);
  CFStringRef (*copyDescription)(const void *value);
  Boolean (*equal)(const void *value1, const void *value2);
  CFHashCode (*hash)(const void *value);
} CFSetCallBacks;
/* The same type under a second name, so the compiler accepts a set's table for a bag and the
   reverse. */
typedef CFSetCallBacks CFBagCallBacks;
CF_EXPORT const CFSetCallBacks kCFTypeSetCallBacks;
CF_EXPORT const CFBagCallBacks kCFTypeBagCallBacks;
CF_EXPORT CFTypeID CFSetGetTypeID(void);
CF_EXPORT CFSetRef CFSetCreate(CFAllocatorRef allocator, const void **values, CFIndex numValues,
                               const CFSetCallBacks *callBacks);
/* Counts distinct values: made from A, A, B a set counts 2, while a bag counts 3 and gives 2 for
   CFBagGetCountOfValue of A. */
CF_EXPORT CFIndex CFSetGetCount(CFSetRef theSet);
CF_EXPORT Boolean CFSetContainsValue(CFSetRef theSet, const void *value);

typedef const struct __CFBag *CFBagRef;
CF_EXPORT CFTypeID CFBagGetTypeID(void);
CF_EXPORT CFBagRef CFBagCreate(CFAllocatorRef allocator, const void **values, CFIndex numValues,
                               const CFBagCallBacks *callBacks);
CF_EXPORT CFIndex CFBagGetCount(CFBagRef theBag);
CF_EXPORT CFIndex CFBagGetCountOfValue(CFBagRef theBag, const void *value);

typedef const struct __CFUUID *CFUUIDRef;
CF_EXPORT CFTypeID CFUUIDGetTypeID(void);
CF_EXPORT CFUUIDRef CFUUIDCreate(CFAllocatorRef alloc);
CF_EXPORT CFStringRef CFUUIDCreateString(CFAllocatorRef alloc, CFUUIDRef uuid);

typedef const struct __CFTimeZone *CFTimeZoneRef;
CF_EXPORT CFTypeID CFTimeZoneGetTypeID(void);
/* `ti` is in seconds, positive to the east: 3600 is one hour ahead of GMT. */
CF_EXPORT CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef allocator, double ti);
CF_EXPORT CFStringRef CFTimeZoneGetName(CFTimeZoneRef tz);

typedef const struct __CFAttributedString *CFAttributedStringRef;
CF_EXPORT CFTypeID CFAttributedStringGetTypeID(void);
CF_EXPORT CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef alloc, CFStringRef str,
                                                         CFDictionaryRef attributes);
CF_EXPORT CFStringRef CFAttributedStringGetString(CFAttributedStringRef aStr);

/* Points to a non-const struct, unlike the other object types declared here, so a const-qualified
   pointer will not convert to it without a cast. */
typedef struct __CFError *CFErrorRef;
typedef CFStringRef CFErrorDomain;
CF_EXPORT const CFStringRef kCFErrorDomainPOSIX;
CF_EXPORT CFTypeID CFErrorGetTypeID(void);
CF_EXPORT CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFErrorDomain domain, CFIndex code,
                                   CFDictionaryRef userInfo);
/* A code has meaning only together with its domain; under kCFErrorDomainPOSIX it is an errno
   value. */
CF_EXPORT CFIndex CFErrorGetCode(CFErrorRef err);
CF_EXPORT CFErrorDomain CFErrorGetDomain(CFErrorRef err);

typedef const struct __CFCharacterSet *CFCharacterSetRef;
typedef CFIndex CFCharacterSetPredefinedSet;
/* Only the first value is written out and the rest count up from it, so kCFCharacterSetLetter is
   5; inserting a name in the middle would renumber those after it. */
enum {
  kCFCharacterSetControl = 1,
  kCFCharacterSetWhitespace,
  kCFCharacterSetWhitespaceAndNewline,
  kCFCharacterSetDecimalDigit,
  kCFCharacterSetLetter
};
CF_EXPORT CFTypeID CFCharacterSetGetTypeID(void);
/* The predefined set is borrowed, whereas a set made from a string's characters must be released. */
CF_EXPORT CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet theSetIdentifier);
CF_EXPORT CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef alloc,
                                                                       CFStringRef theString);
/* Takes one UTF-16 unit, so a character above U+FFFF, which needs two, cannot be asked about here. */
CF_EXPORT Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef theSet, UniChar theChar);

CF_EXTERN_C_END

#endif
