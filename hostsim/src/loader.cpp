// Loads a plug-in file as a fresh private copy: copied to a per-process temp
// directory and dlopen'ed there, so every load gets its own statics. Copies are
// never unloaded; the directory is removed at exit unless HOSTSIM_KEEP_COPIES is set.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "core.h"

namespace hostsim::detail {
namespace {

namespace fs = std::filesystem;

std::mutex gLoadMutex;
std::string *gCopyDirectory = nullptr;    // made on first load
std::vector<void *> *gHandles = nullptr;  // never closed

void RemoveCopies() {
  if (!gCopyDirectory || std::getenv("HOSTSIM_KEEP_COPIES")) return;
  std::error_code ignored;
  fs::remove_all(*gCopyDirectory, ignored);
}

std::string CopyDirectory(std::string &error) {
  if (gCopyDirectory) return *gCopyDirectory;
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hostsim-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    error = "cannot make a directory for plug-in copies: " + std::string(std::strerror(errno));
    return {};
  }
  gCopyDirectory = new std::string(buffer.data());
  std::atexit(RemoveCopies);
  return *gCopyDirectory;
}

}  // namespace

LoadedFile LoadPluginFile(const std::string &path) {
  LoadedFile out;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    out.error = "cannot read plug-in file " + path + ": " + std::strerror(errno);
    return out;
  }
  if (!S_ISREG(info.st_mode)) {
    out.error = "not a plug-in file (not a regular file): " + path;
    return out;
  }
  std::lock_guard<std::mutex> lock(gLoadMutex);
  std::string directory = CopyDirectory(out.error);
  if (directory.empty()) return out;
  static std::atomic<int> counter{0};
  std::string copy = directory + "/" + std::to_string(++counter) + "-" + fs::path(path).filename().string();
  std::error_code ec;
  if (!fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec)) {
    out.error = "cannot copy plug-in file " + path + ": " + ec.message();
    return out;
  }
  out.copyPath = copy;
  void *handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *why = dlerror();
    out.error = "not a loadable library: " + path + ": " + (why ? why : "unknown reason");
    return out;
  }
  if (!gHandles) gHandles = new std::vector<void *>();
  gHandles->push_back(handle);
  dlerror();
  void *entry = dlsym(handle, "REALPluginMain");
  if (!entry) {
    out.error = "not a plug-in: no entry point REALPluginMain in " + path;
    return out;
  }
  out.entry = reinterpret_cast<REALPluginMainProc>(entry);
  return out;
}

}  // namespace hostsim::detail
