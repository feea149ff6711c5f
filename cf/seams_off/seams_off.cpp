// The stand-in's seam entry points that hostsim and kqz-host call, for builds
// against another CoreFoundation: inert. Messages go to the system log only
// (no sink captures them) and the live-object count is unknown (always 0, so
// a host audit reports no CoreFoundation objects alive).
#include <CFStandIn/Platform.h>
#include <CFStandIn/Testing.h>

extern "C" {

CFStandInLogSink CFStandInSetLogSink(CFStandInLogSink, void *) { return nullptr; }
void CFStandInSetSyslogEnabled(Boolean) {}
long CFStandInLiveObjectCount(void) { return 0; }

}  // extern "C"
