// The stand-in's test seams, for the test executables built against an
// installed CoreFoundation, which has none: each one that would answer or arm
// something stops the process with its name. The tests that need them are left
// out there (tests/CMakeLists.txt), so reaching one means that list is missing
// a test. Disarming the allocation fault and resetting the call counts do
// nothing: nothing is armed or counted there.
#include <CFStandIn/Platform.h>
#include <CFStandIn/Testing.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Absent(const char *seam) {
  std::fprintf(stderr,
               "%s is a seam of the CoreFoundation stand-in; this CoreFoundation has none. "
               "Leave the test out on an installed CoreFoundation (tests/CMakeLists.txt).\n",
               seam);
  std::abort();
}

}  // namespace

extern "C" {

long CFStandInCallCount(const char *) { Absent("CFStandInCallCount"); }
void CFStandInResetCallCounts(void) {}
long CFStandInTotalCallCount(void) { Absent("CFStandInTotalCallCount"); }
void CFStandInBundleSetInfoValue(CFBundleRef, CFStringRef, CFTypeRef) {
  Absent("CFStandInBundleSetInfoValue");
}
CFTypeRef CFStandInCreateRootTypeInstance(void) { Absent("CFStandInCreateRootTypeInstance"); }
CFTypeID CFStandInExtraTypeID(void) { Absent("CFStandInExtraTypeID"); }
CFTypeRef CFStandInCreateExtraTypeInstance(void) { Absent("CFStandInCreateExtraTypeInstance"); }
CFTypeRef CFStandInCreatePropertyListFromBytes(const UInt8 *, CFIndex) {
  Absent("CFStandInCreatePropertyListFromBytes");
}
CFDictionaryRef CFStandInCreateStringsTableFromBytes(const UInt8 *, CFIndex) {
  Absent("CFStandInCreateStringsTableFromBytes");
}
void CFStandInSystemLog(const char *) { Absent("CFStandInSystemLog"); }
void *CFStandInAllocateZeroed(size_t, size_t) { Absent("CFStandInAllocateZeroed"); }
void CFStandInFree(void *) { Absent("CFStandInFree"); }
void CFStandInFailAllocationAt(long n) {
  if (n >= 0) Absent("CFStandInFailAllocationAt");
}
long CFStandInAllocationCount(void) { Absent("CFStandInAllocationCount"); }

}  // extern "C"
