// Process-wide state of the plug-in frame: written during REALPluginMain,
// except the debug switch (see log.h) and the accessors' own slots.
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
