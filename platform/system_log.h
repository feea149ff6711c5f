/* The system-log writer: one entry per message. */
#ifndef KQZ_PLATFORM_SYSTEM_LOG_H
#define KQZ_PLATFORM_SYSTEM_LOG_H

namespace platform {

// Writes `message` as one entry of the system log, with a line end after it.
void WriteSystemLog(const char *message) noexcept;

}  // namespace platform

#endif
