/* Binary data and dates of the CoreFoundation stand-in. */
#ifndef CFSTANDIN_CFDATA_H
#define CFSTANDIN_CFDATA_H

#include <CoreFoundation/CFBase.h>

/* Declares immutable byte buffers and dates, each made by a Create function and read through plain
   getters. */
CF_EXTERN_C_BEGIN

typedef const struct __CFData *CFDataRef;
CF_EXPORT CFTypeID CFDataGetTypeID(void);
CF_EXPORT CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8 *bytes, CFIndex length);
CF_EXPORT CFIndex CFDataGetLength(CFDataRef theData);
/* Borrowed from the data object: the pointer must not be used after the object's last release. */
CF_EXPORT const UInt8 *CFDataGetBytePtr(CFDataRef theData);

/* Seconds since 2001-01-01 00:00:00 UTC. */
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;
/* Add it to an absolute time to get Unix time: absolute time 0 is 978307200. */
CF_EXPORT const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;

typedef const struct __CFDate *CFDateRef;
CF_EXPORT CFTypeID CFDateGetTypeID(void);
CF_EXPORT CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CF_EXPORT CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
CF_EXPORT CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

CF_EXTERN_C_END

#endif
