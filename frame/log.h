// The one message writer.
#ifndef KQZ_FRAME_LOG_H
#define KQZ_FRAME_LOG_H

// The first "%s" of every message's format.
inline constexpr const char kDebugPrefix[] = "KQZ Debug: ";

// printf-style; the message is cut to 4095 characters.
void LogMessageX(const char *format, ...) noexcept __attribute__((format(printf, 1, 2)));

#endif
