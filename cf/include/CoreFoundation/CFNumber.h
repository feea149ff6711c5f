/* Numbers and booleans of the CoreFoundation stand-in. */
#ifndef CFSTANDIN_CFNUMBER_H
#define CFSTANDIN_CFNUMBER_H

#include <CoreFoundation/CFBase.h>

/* Declares boxed booleans and numbers. Booleans are two shared constants with a type identifier of
   their own, so code that sorts values by type must test for them apart from numbers. */
CF_EXTERN_C_BEGIN

typedef const struct __CFBoolean *CFBooleanRef;
CF_EXPORT const CFBooleanRef kCFBooleanTrue;
CF_EXPORT const CFBooleanRef kCFBooleanFalse;
CF_EXPORT CFTypeID CFBooleanGetTypeID(void);
CF_EXPORT Boolean CFBooleanGetValue(CFBooleanRef boolean);

typedef const struct __CFNumber *CFNumberRef;
typedef CFIndex CFNumberType;
/* kCFNumberMaxType equals the last real type, not one past it: a range check has to accept 16. */
enum {
  kCFNumberSInt8Type = 1,
  kCFNumberSInt16Type = 2,
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
  kCFNumberCharType = 7,
  kCFNumberShortType = 8,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
  kCFNumberLongLongType = 11,
  kCFNumberFloatType = 12,
  kCFNumberDoubleType = 13,
  kCFNumberCFIndexType = 14,
  kCFNumberNSIntegerType = 15,
  kCFNumberCGFloatType = 16,
  kCFNumberMaxType = 16
};

CF_EXPORT CFTypeID CFNumberGetTypeID(void);
/* `valuePtr` must point to a C value of exactly the type named: kCFNumberSInt64Type reads eight
   bytes, so a pointer to a 32-bit int would be read past its end. */
CF_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void *valuePtr);
CF_EXPORT CFNumberType CFNumberGetType(CFNumberRef number);
CF_EXPORT Boolean CFNumberIsFloatType(CFNumberRef number);
/* Converts to the asked type; false when the value does not fit exactly. */
CF_EXPORT Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr);

CF_EXTERN_C_END

#endif
