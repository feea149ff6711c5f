// Internal exceptions to host exceptions: which class, which message.
#ifndef KQZ_BRIDGE_EXCEPTION_TRANSLATION_H
#define KQZ_BRIDGE_EXCEPTION_TRANSLATION_H

#include <exception>
#include <string>

struct HostExceptionText {
  const char *exceptionClass;
  std::string message;
};

inline constexpr char kUnnamedExceptionMessage[] = "Sorry, but there was an unnamed C++ Exception.";

// The host class and message for a standard exception, by the first row of
// the table that its dynamic type matches.
HostExceptionText TranslationFor(const std::exception &exception);

// Inside a catch block: raises the host exception for the exception being
// handled. Nothing escapes, also not from the raise itself.
void RaiseCurrentException() noexcept;

#endif
