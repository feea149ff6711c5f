// The debug switch and its two doors: KQZDEBUG at load and the hidden shared
// property "Debugging" that every module carries.
#ifndef KQZ_FRAME_DEBUG_SWITCH_H
#define KQZ_FRAME_DEBUG_SWITCH_H

#include <atomic>
#include <cstdint>

#include "platform/host_records.h"

// Written at load and by the "Debugging" property at any time, read by every
// writer of a debug message: relaxed atomic, one byte.
extern std::atomic<bool> DebuggingEnabled;

extern REALproperty DebuggingSharedProperties[1];
extern REALattribute DebuggingHiddenAttributes[1];

// Turns the switch on when `value` is "1", "true" or "yes" (ASCII case
// ignored, surrounding blanks trimmed); null or anything else leaves it as it is.
void ReadDebugSwitch(const char *value);
// Reads KQZDEBUG from the environment into the switch.
void ReadDebugSwitchFromEnvironment();

int8_t getDebugging() noexcept;
void setDebugging(int8_t value) noexcept;

#endif
