// The message writer and the debug switch.
#ifndef KQZ_FRAME_LOG_H
#define KQZ_FRAME_LOG_H

#include <atomic>
#include <cstdint>

// The first "%s" of every message's format.
inline constexpr const char kDebugPrefix[] = "KQZ Debug: ";

// Written at load and by the "Debugging" property at any time, read by every
// writer of a debug message: relaxed atomic, one byte.
extern std::atomic<bool> DebuggingEnabled;

// printf-style; the message is cut to 4095 characters.
void LogMessageX(const char *format, ...) noexcept __attribute__((format(printf, 1, 2)));

#endif
