// Loads a plug-in file as a fresh private copy, so every load gets its own
// statics. The copy is an anonymous in-memory file (memfd) opened through
// /proc: nothing is written to disk, so nothing is left behind however the
// process ends, a crash or SIGKILL included. Copies are never unloaded.
//
// HOSTSIM_KEEP_COPIES set: the copies are ordinary files in a per-process temp
// folder that stays after exit, for tools that read the library from disk
// after the process is gone (symbolising a saved report).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "core.h"

namespace hostsim::detail {
namespace {

namespace fs = std::filesystem;

std::mutex gLoadMutex;
std::string *gCopyDirectory = nullptr;    // made on the first kept copy
std::vector<void *> *gHandles = nullptr;  // never closed

std::string ErrnoText() { return std::strerror(errno); }

// The dynamic loader knows an already-loaded library by its path, so each copy
// needs a path of its own: the descriptor stays open (as the copy stays mapped)
// and its number is not reused.
//
// "/proc/self/fd/N" always names our descriptor. "/proc/<pid>/fd/N" also lets
// a helper process, such as a sanitizer's symboliser, open the copy, but in a
// PID namespace whose /proc is the parent's it names another process's
// descriptor: it is used only when it leads to this very file.
std::string DescriptorPath(int fd) {
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  const std::string byId = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
  struct stat mine {};
  struct stat named {};
  if (fstat(fd, &mine) != 0 || stat(byId.c_str(), &named) != 0) return own;
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino ? byId : own;
}

// A copy of the file in memory, named by its descriptor.
std::string InMemoryCopy(const std::string &path, std::string &error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "cannot read plug-in file " + path + ": " + ErrnoText();
    return {};
  }
  const std::string name = "hostsim-" + fs::path(path).filename().string();
  const int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) {
    error = "cannot make an in-memory copy of " + path + ": " + ErrnoText();
    return {};
  }
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot copy plug-in file " + path + ": " + ErrnoText();
      close(fd);
      return {};
    }
    written += static_cast<size_t>(n);
  }
  return DescriptorPath(fd);
}

std::string KeptCopy(const std::string &path, std::string &error) {
  if (!gCopyDirectory) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hostsim-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      error = "cannot make a directory for plug-in copies: " + ErrnoText();
      return {};
    }
    gCopyDirectory = new std::string(pattern);
  }
  static std::atomic<int> counter{0};
  std::string copy =
      *gCopyDirectory + "/" + std::to_string(++counter) + "-" + fs::path(path).filename().string();
  std::error_code ec;
  if (!fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec)) {
    error = "cannot copy plug-in file " + path + ": " + ec.message();
    return {};
  }
  return copy;
}

}  // namespace

LoadedFile LoadPluginFile(const std::string &path) {
  LoadedFile out;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    out.error = "cannot read plug-in file " + path + ": " + ErrnoText();
    return out;
  }
  if (!S_ISREG(info.st_mode)) {
    out.error = "not a plug-in file (not a regular file): " + path;
    return out;
  }
  std::lock_guard<std::mutex> lock(gLoadMutex);
  const bool keep = std::getenv("HOSTSIM_KEEP_COPIES") != nullptr;
  const std::string copy = keep ? KeptCopy(path, out.error) : InMemoryCopy(path, out.error);
  if (copy.empty()) return out;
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
