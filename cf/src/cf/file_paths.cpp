// Lexical file-system paths: normal form and the working directory.
#include "file_paths.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace cfstandin {

// One pass, writing into the result: a ".." drops the last component written.
std::string NormalizeAbsolutePath(const std::string &absolutePath) {
  std::string path;
  path.reserve(absolutePath.size());
  const size_t size = absolutePath.size();
  size_t start = 0;
  while (start <= size) {
    size_t end = absolutePath.find('/', start);
    if (end == std::string::npos) end = size;
    const size_t length = end - start;
    const char *component = absolutePath.data() + start;
    if (length == 2 && component[0] == '.' && component[1] == '.') {
      if (!path.empty()) path.resize(path.rfind('/'));
    } else if (length > 0 && !(length == 1 && component[0] == '.')) {
      path += '/';
      path.append(component, length);
    }
    start = end + 1;
  }
  return path.empty() ? "/" : path;
}

std::optional<std::string> WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

}  // namespace cfstandin
