// The translation table of internal exceptions, first match wins.
#include "bridge/exception_translation.h"

#include <new>
#include <stdexcept>
#include <type_traits>

#include "bridge/raise_exception.h"
#include "frame/debug_switch.h"
#include "frame/log.h"

namespace {

struct TranslationRow {
  bool (*matches)(const std::exception &);
  const char *messageStart;
  const char *exceptionClass;
};

template <typename E>
bool Is(const std::exception &exception) {
  if constexpr (std::is_same_v<E, std::exception>) {
    return true;
  } else {
    return dynamic_cast<const E *>(&exception) != nullptr;
  }
}

// Order matters: std::exception, the last row, matches everything left.
constexpr TranslationRow kTranslations[] = {
    {Is<std::bad_alloc>, "Failed to allocate memory", "OutOfMemoryException"},
    {Is<std::range_error>, "C++ reports range error", "OutOfBoundsException"},
    {Is<std::out_of_range>, "C++ reports range error", "OutOfBoundsException"},
    {Is<std::overflow_error>, "C++ reports overflow error", "OutOfBoundsException"},
    {Is<std::underflow_error>, "C++ reports underflow error", "OutOfBoundsException"},
    {Is<std::exception>, "C++ Exception", "RuntimeException"},
};

void RaiseStandard(const std::exception &exception) {
  HostExceptionText text = TranslationFor(exception);
  RaiseException(text.exceptionClass, text.message.c_str());
}

void RaiseUnnamed() {
  if (DebuggingEnabled.load(std::memory_order_relaxed))
    LogMessageX("%s%s", kDebugPrefix, "Unnamed C++ Exception.");
  RaiseException("RuntimeException", kUnnamedExceptionMessage);
}

}  // namespace

HostExceptionText TranslationFor(const std::exception &exception) {
  const char *what = exception.what();
  for (const TranslationRow &row : kTranslations) {
    if (!row.matches(exception)) continue;
    std::string message = row.messageStart;
    if (what != nullptr && what[0] != '\0') {
      message += ": ";
      message += what;
    } else {
      message += ".";
    }
    return {row.exceptionClass, message};
  }
  return {"RuntimeException", kUnnamedExceptionMessage};  // not reached: the last row matches all
}

void RaiseCurrentException() noexcept {
  // A fault while translating (no memory for the message, a throwing host
  // service) ends the translation quietly: it must not reach the host.
  try {
    try {
      throw;
    } catch (const std::exception &exception) {
      RaiseStandard(exception);
    } catch (...) {
      RaiseUnnamed();
    }
  } catch (...) {
  }
}
