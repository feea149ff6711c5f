// KQZDEBUG for one scope, so a scenario can load the plug-in with the debug
// switch set or unset; the previous value comes back after it.
#ifndef KQZ_TESTS_PLUGIN_SUPPORT_SCOPED_DEBUG_ENV_H
#define KQZ_TESTS_PLUGIN_SUPPORT_SCOPED_DEBUG_ENV_H

#include <cstdlib>
#include <optional>
#include <string>

class ScopedDebugEnv {
 public:
  // Null unsets the variable.
  explicit ScopedDebugEnv(const char *value) {
    if (const char *old = std::getenv("KQZDEBUG")) saved_ = old;
    Set(value);
  }
  ~ScopedDebugEnv() { Set(saved_ ? saved_->c_str() : nullptr); }
  ScopedDebugEnv(const ScopedDebugEnv &) = delete;
  ScopedDebugEnv &operator=(const ScopedDebugEnv &) = delete;

 private:
  static void Set(const char *value) {
    if (value != nullptr) {
      setenv("KQZDEBUG", value, 1);
    } else {
      unsetenv("KQZDEBUG");
    }
  }
  std::optional<std::string> saved_;
};

#endif
