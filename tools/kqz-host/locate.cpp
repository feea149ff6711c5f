// Finds the plug-in and the sample bundle from the tool's own location. The
// relative paths and the build-tree paths are baked in by the build.
#include "locate.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kqzhost {
namespace {

namespace fs = std::filesystem;

bool RunsFromBuildTree(const fs::path &executableDir) {
  std::error_code error;
  return fs::equivalent(executableDir, fs::path(KQZ_HOST_BUILD_DIR), error);
}

std::string Beside(const char *relative) {
  return (fs::path(ExecutableDirectory()) / relative).lexically_normal().string();
}

}  // namespace

std::string ExecutableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

std::string DefaultPluginPath() {
  if (RunsFromBuildTree(ExecutableDirectory())) return KQZ_HOST_BUILD_PLUGIN;
  return Beside(KQZ_HOST_INSTALLED_PLUGIN);
}

std::string DefaultSampleBundle() {
  if (RunsFromBuildTree(ExecutableDirectory())) return KQZ_HOST_SOURCE_EXAMPLES "/Sample.app";
  return Beside(KQZ_HOST_INSTALLED_EXAMPLES "/Sample.app");
}

}  // namespace kqzhost
