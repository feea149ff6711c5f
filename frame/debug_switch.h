// The debug switch's two doors: KQZDEBUG at load and the hidden shared
// property "Debugging" that every module carries.
#ifndef KQZ_FRAME_DEBUG_SWITCH_H
#define KQZ_FRAME_DEBUG_SWITCH_H

#include <cstdint>

#include "platform/host_records.h"

extern REALproperty DebuggingSharedProperties[1];
extern REALattribute DebuggingHiddenAttributes[1];

// Turns the switch on when `value` is "1", "true" or "yes" (ASCII case
// ignored, not trimmed); null or anything else leaves it as it is.
void ReadDebugSwitch(const char *value);
// Reads KQZDEBUG from the environment into the switch.
void ReadDebugSwitchFromEnvironment();

int8_t getDebugging() noexcept;
void setDebugging(int8_t value) noexcept;

#endif
