// Process-wide state of the plug-in frame: written during REALPluginMain,
// except the debug switch (see debug_switch.h) and the accessors' own slots.
// The frame's and the entry point's own: the layers above read the host
// version through HostVersion() (host_version.h), and the layer check keeps
// them from including this header. Test hosts set rbversion directly.
#ifndef KQZ_FRAME_STATE_H
#define KQZ_FRAME_STATE_H

#include <cstdint>

#include "platform/host_records.h"

extern REALResolver gResolver;
extern double rbversion;
extern int32_t CurrentREALControlVersion;
extern const char *gpartname;
extern REALmoduleDefinition *NewModule;

#endif
