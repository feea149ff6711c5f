/* Platform seams that the stand-in provides where the real system lacks them:
 * the system-log writer and the zeroed allocation the plug-in uses at load. */
#ifndef CFSTANDIN_PLATFORM_H
#define CFSTANDIN_PLATFORM_H

#include <CoreFoundation/CFBase.h>
#include <stddef.h>

CF_EXTERN_C_BEGIN

/* Writes one message as one syslog(3) entry, and hands it to the sink when
 * one is installed. */
CF_EXPORT void CFStandInSystemLog(const char *message);
typedef void (*CFStandInLogSink)(void *context, const char *message);
/* Installs (or, with null, removes) the sink; returns the previous one. */
CF_EXPORT CFStandInLogSink CFStandInSetLogSink(CFStandInLogSink sink, void *context);
/* Whether messages also go to syslog(3) (default: yes). */
CF_EXPORT void CFStandInSetSyslogEnabled(Boolean enabled);

/* calloc with a fault seam: CFStandInFailAllocationAt(n) makes the n-th call
 * from now fail (0: the next one), once; a negative n disarms the seam. */
CF_EXPORT void *CFStandInAllocateZeroed(size_t count, size_t size);
CF_EXPORT void CFStandInFree(void *pointer);
CF_EXPORT void CFStandInFailAllocationAt(long n);
/* Calls of CFStandInAllocateZeroed since the process started. */
CF_EXPORT long CFStandInAllocationCount(void);

CF_EXTERN_C_END

#endif
