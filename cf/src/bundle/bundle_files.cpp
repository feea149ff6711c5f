// File-system helpers of the bundle code (POSIX calls; no exceptions escape).
#include "bundle/bundle_files.h"

#include <CFStandIn/Testing.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

namespace cfstandin::bundle {
namespace {

// The test seam's file system that names no entry's kind.
std::atomic<bool> gKindsUnknown{false};

}  // namespace

std::string JoinPath(const std::string &base, const std::string &name) {
  if (base.empty()) return name;
  if (name.empty()) return base;
  if (base.back() == '/') return name.front() == '/' ? base + name.substr(1) : base + name;
  return name.front() == '/' ? base + name : base + "/" + name;
}

bool SameFile(const std::string &a, const std::string &b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool IsDirectory(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsDirectoryOrLink(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode));
}

bool Exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool IsRegularFile(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// Closes a descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  int get() const { return fd_; }

 private:
  const int fd_;
};

}  // namespace

std::optional<std::string> ReadSmallFile(const std::string &path, size_t maxBytes) {
  // Opened first and checked through the descriptor: one walk of the path.
  // Non-blocking, so a FIFO in its place cannot stall the open; it is then
  // refused as not a regular file.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::nullopt;
  struct stat info;
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) return std::nullopt;
  // Read straight into the result, to the end rather than trusting st_size:
  // the file may change meanwhile. One byte of room more than st_size lets
  // the usual file end in one read and its end be seen by the next.
  std::string content(size_t(info.st_size) + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == content.size()) {
      if (content.size() > maxBytes) return std::nullopt;
      content.resize(std::min(maxBytes + 1, 2 * content.size()));
    }
    const ssize_t got = read(file.get(), content.data() + have, content.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    have += size_t(got);
  }
  if (have > maxBytes) return std::nullopt;
  content.resize(have);
  return content;
}

std::optional<std::string> ReadFilePrefix(const std::string &path, size_t count) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::nullopt;
  struct stat info;
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string content(count, '\0');
  size_t have = 0;
  while (have < count) {
    const ssize_t got = read(file.get(), content.data() + have, count - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    have += size_t(got);
  }
  content.resize(have);
  return content;
}

DirectoryReader::DirectoryReader(const std::string &path)
    : path_(path), dir_(opendir(path.c_str()), &closedir) {}

bool DirectoryReader::Next(std::string_view *name, EntryKind *kind) {
  if (!dir_) return false;
  while (const dirent *entry = readdir(dir_.get())) {
    const char *text = entry->d_name;
    if (text[0] == '.' && (text[1] == '\0' || (text[1] == '.' && text[2] == '\0'))) continue;
    *name = std::string_view(text);
    const unsigned type =
        gKindsUnknown.load(std::memory_order_relaxed) ? unsigned{DT_UNKNOWN} : entry->d_type;
    switch (type) {
      case DT_DIR:
        *kind = EntryKind::kDirectory;
        break;
      case DT_LNK:
        *kind = EntryKind::kLink;
        break;
      case DT_UNKNOWN:
        *kind = EntryKind::kUnknown;
        break;
      default:
        *kind = EntryKind::kOther;
        break;
    }
    return true;
  }
  return false;
}

EntryKind DirectoryReader::KindOf(std::string_view name) const {
  struct stat info;
  if (stat(JoinPath(path_, std::string(name)).c_str(), &info) != 0) return EntryKind::kOther;
  return S_ISDIR(info.st_mode) ? EntryKind::kDirectory : EntryKind::kOther;
}

std::vector<std::string> ListNames(const std::string &path, bool *readable) {
  std::vector<std::string> names;
  DirectoryReader reader(path);
  if (readable != nullptr) *readable = reader.readable();
  std::string_view name;
  EntryKind kind;
  while (reader.Next(&name, &kind)) names.emplace_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // ASCII only, whatever the process's locale.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsPlainName(const std::string &name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace cfstandin::bundle

extern "C" void CFStandInSetDirectoryKindsUnknown(Boolean unknown) {
  cfstandin::bundle::gKindsUnknown.store(unknown != 0, std::memory_order_relaxed);
}
