// The debug switch from the environment and through the "Debugging" property.
#include "frame/debug_switch.h"

#include <cstdlib>

#include "frame/host_edge.h"

namespace {

constexpr const char *kSwitchOnValues[] = {"1", "true", "yes"};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Locale-free on purpose: only ASCII letters fold.
bool EqualsIgnoringAsciiCase(const char *a, const char *b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

std::atomic<bool> DebuggingEnabled{false};
static_assert(sizeof(DebuggingEnabled) == 1 && std::atomic<bool>::is_always_lock_free,
              "the switch is one byte, read and written without a lock");

REALattribute DebuggingHiddenAttributes[1] = {{"Hidden", ""}};

REALproperty DebuggingSharedProperties[1] = {{
    "Debugging",
    "Boolean",
    0x26,
    reinterpret_cast<REALproc>(&getDebugging),
    reinterpret_cast<REALproc>(&setDebugging),
    1,
    DebuggingHiddenAttributes,
}};

void ReadDebugSwitch(const char *value) {
  if (value == nullptr) return;
  for (const char *on : kSwitchOnValues) {
    if (EqualsIgnoringAsciiCase(value, on)) {
      DebuggingEnabled.store(true, std::memory_order_relaxed);
      return;
    }
  }
}

void ReadDebugSwitchFromEnvironment() { ReadDebugSwitch(std::getenv("KQZDEBUG")); }

int8_t getDebugging() noexcept {
  return ForHost([]() -> int8_t { return DebuggingEnabled.load(std::memory_order_relaxed) ? 1 : 0; });
}

void setDebugging(int8_t value) noexcept {
  ForHost([value] { DebuggingEnabled.store(value != 0, std::memory_order_relaxed); });
}
