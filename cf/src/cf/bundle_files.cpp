// File-system helpers of the bundle code (POSIX calls; no exceptions escape).
#include "bundle_files.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "file_paths.h"
#include "string_object.h"

namespace cfstandin::bundle {

// Joins and checks paths, reads files and folders, and converts between C++ strings and Core
// Foundation strings and URLs. The helpers keep no state and report failure through their results.
// IsPlainName and IsContainedSubpath judge the text alone, while the file checks go through stat
// and so follow symbolic links. JoinPath, which StandardizePath uses for relative paths, avoids a
// doubled slash at the seam: "/a/" and "/b" give "/a/b".
std::string JoinPath(const std::string &base, const std::string &name) {
  if (base.empty()) return name;
  if (name.empty()) return base;
  if (base.back() == '/') return name.front() == '/' ? base + name.substr(1) : base + name;
  return name.front() == '/' ? base + name : base + "/" + name;
}

std::string StandardizePath(const std::string &path) {
  if (!path.empty() && path.front() == '/') return NormalizeAbsolutePath(path);
  // A relative path is taken from the working directory, and an empty one becomes that directory
  // itself. The result is empty when the working directory cannot be found.
  const std::optional<std::string> cwd = WorkingDirectory();
  return cwd ? NormalizeAbsolutePath(JoinPath(*cwd, path)) : std::string();
}

bool IsDirectory(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> ReadSmallFile(const std::string &path, size_t maxBytes) {
  struct stat info;
  // The type is checked before opening because fopen on a FIFO would wait for a writer.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) return std::nullopt;
  std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string content;
  char buffer[8192];
  size_t got = 0;
  // Read to the end rather than trusting st_size: the file may change meanwhile.
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // Checked before appending, so content never grows past the limit; a file of exactly maxBytes
    // is still accepted.
    if (content.size() + got > maxBytes) return std::nullopt;
    content.append(buffer, got);
  }
  // fread returns 0 both at the end and on an error; without this test a partly read file would
  // pass as complete.
  if (std::ferror(file.get())) return std::nullopt;
  return content;
}

std::vector<std::string> ListDirectory(const std::string &path, bool *readable) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(path.c_str()), &closedir);
  // Lets the caller tell an empty folder from one that could not be opened, as both give an empty
  // list.
  if (readable != nullptr) *readable = static_cast<bool>(dir);
  if (!dir) return names;
  while (const dirent *entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // readdir promises no order. Sorting by bytes makes the result repeatable, with "B" before "a".
  std::sort(names.begin(), names.end());
  return names;
}

std::string ExtensionOf(const std::string &name) {
  const size_t dot = name.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".hidden" gives nothing, "a.tar.gz" gives
  // "gz". "foo." also gives an empty string.
  if (dot == std::string::npos || dot == 0) return std::string();
  return name.substr(dot + 1);
}

bool IsPlainName(const std::string &name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool IsContainedSubpath(const std::string &path) {
  if (path.empty()) return true;
  if (path.front() == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    // Empty parts ("a//b", a trailing "/") and "." stay inside; ".." does not.
    if (part == "..") return false;
    // Steps over the slash. "a/../b" yields "a", then "..", and is refused; "a/..b" passes because
    // only a whole part equal to ".." counts.
    start = end + 1;
  }
  return true;
}

std::optional<std::string> Utf8OfString(CFStringRef string) {
  std::string text;
  if (!Utf8Of(string, &text)) return std::nullopt;
  return text;
}

CFStringRef NewStringFromText(const std::string &text) { return NewStringFromUtf8(text); }

std::optional<std::string> PathOfUrl(CFURLRef url) {
  if (url == nullptr || CFGetTypeID(url) != CFURLGetTypeID()) return std::nullopt;
  std::vector<UInt8> buffer(PATH_MAX + 1);
  if (!CFURLGetFileSystemRepresentation(url, true, buffer.data(), CFIndex(buffer.size())))
    return std::nullopt;
  return std::string(reinterpret_cast<const char *>(buffer.data()));
}

CFURLRef MakeFileUrl(const std::string &path, bool isDirectory) {
  std::string text = path;
  if (isDirectory && (text.empty() || text.back() != '/')) text += '/';
  // The caller owns the new URL and must release it.
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8 *>(text.data()),
                                                 CFIndex(text.size()), isDirectory);
}

}  // namespace cfstandin::bundle
