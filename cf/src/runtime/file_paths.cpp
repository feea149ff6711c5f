// File-system paths: the absolute form and the working directory.
#include "runtime/file_paths.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "runtime/url_syntax.h"

namespace cfstandin {

std::string AbsolutePath(const std::string &path) {
  std::string absolute = path;
  // Only a relative path is resolved: from the working directory "/a/b", "../c" is joined as
  // "/a/b/../c" and becomes "/a/c".
  if (absolute.empty() || absolute.front() != '/')
    absolute = RemoveDotSegments(WorkingDirectory().value_or(std::string()) + "/" + path);
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute.empty() ? "/" : absolute;
}

std::optional<std::string> WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE alone means the buffer was too small; any other error gives up at once. Doubling from
    // 4096 ends with a failure at 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

}  // namespace cfstandin
