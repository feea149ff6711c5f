// The debug switch from the environment and through the "Debugging" property.
#include "frame/debug_switch.h"

#include <cstdlib>

#include "frame/host_edge.h"

namespace {

constexpr const char *kSwitchOnValues[] = {"1", "true", "yes"};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Locale-free on purpose: only ASCII letters fold. `a` is [a, aEnd).
bool EqualsIgnoringAsciiCase(const char *a, const char *aEnd, const char *b) {
  for (; a != aEnd && *b != '\0'; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return a == aEnd && *b == '\0';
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
  // A value typed into a launch configuration or a shell often carries a
  // stray blank: "yes " means yes.
  while (IsBlank(*value)) ++value;
  const char *end = value;
  while (*end != '\0') ++end;
  while (end != value && IsBlank(end[-1])) --end;
  for (const char *on : kSwitchOnValues) {
    if (EqualsIgnoringAsciiCase(value, end, on)) {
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
