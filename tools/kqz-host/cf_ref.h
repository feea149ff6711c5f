// The tool's holder of a +1 CoreFoundation reference: the one shared with the
// tests, CFOwned.
#ifndef KQZ_HOST_CF_REF_H
#define KQZ_HOST_CF_REF_H

#include <CFStandIn/CFOwned.h>

#endif
