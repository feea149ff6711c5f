/* Test seams of the CoreFoundation and CoreText stand-ins. Not part of the
 * framework's API: only tests, benchmarks and tools include this. */
#ifndef CFSTANDIN_TESTING_H
#define CFSTANDIN_TESTING_H

#include <CoreFoundation/CoreFoundation.h>

CF_EXTERN_C_BEGIN

/* Calls made to a CoreFoundation function, by its name ("CFBundleCreate"),
 * since the process started or since the last reset. */
CF_EXPORT long CFStandInCallCount(const char *functionName);
CF_EXPORT void CFStandInResetCallCounts(void);
/* Sum of all counters: lets a test assert that CoreFoundation was not called. */
CF_EXPORT long CFStandInTotalCallCount(void);

/* Any object as a value of a bundle's info dictionary (value is retained;
 * null removes the key). */
CF_EXPORT void CFStandInBundleSetInfoValue(CFBundleRef bundle, CFStringRef key, CFTypeRef value);

/* An instance whose type identifier is 1, the root type (+1). */
CF_EXPORT CFTypeRef CFStandInCreateRootTypeInstance(void);

/* One extra registered type, distinct from every framework type, and an
 * instance of it (+1). */
CF_EXPORT CFTypeID CFStandInExtraTypeID(void);
CF_EXPORT CFTypeRef CFStandInCreateExtraTypeInstance(void);

/* The reader of info files and string tables, on bytes in memory (for
 * fuzzers): the root object of a property list in any form (+1), or null when
 * the bytes are not a sound list; and a string table (+1), or null when the
 * bytes are not one. */
CF_EXPORT CFTypeRef CFStandInCreatePropertyListFromBytes(const UInt8 *bytes, CFIndex length);
CF_EXPORT CFDictionaryRef CFStandInCreateStringsTableFromBytes(const UInt8 *bytes, CFIndex length);
/* The same bytes read as a bundle keeps a table for its localized strings:
 * the value it gives each of `keys`, in order (kCFNull for none), as an
 * array (+1); null when the bytes are not a table. */
CF_EXPORT CFArrayRef CFStandInCopyStringsTableValues(const UInt8 *bytes, CFIndex length, CFArrayRef keys);

/* While set, directory listings name no entry's kind (DT_UNKNOWN), as some
 * network volumes list them. */
CF_EXPORT void CFStandInSetDirectoryKindsUnknown(Boolean unknown);

/* Number of stand-in objects alive (constants excluded). */
CF_EXPORT long CFStandInLiveObjectCount(void);

CF_EXTERN_C_END

#endif
