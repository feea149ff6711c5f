// The plug-in's one exported entry point.
#ifndef KQZ_PLUGIN_PLUGIN_MAIN_H
#define KQZ_PLUGIN_PLUGIN_MAIN_H

#include <cstdint>

#include "platform/host_records.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver) noexcept;

// The instance-data size raised to the next multiple of 16.
int32_t RoundedInstanceSize(int32_t size);

#endif
