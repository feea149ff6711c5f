// Lexical file-system paths: normal form and the working directory.
#include "file_paths.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace cfstandin {

std::string NormalizeAbsolutePath(const std::string &absolutePath) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= absolutePath.size()) {
    size_t end = absolutePath.find('/', start);
    if (end == std::string::npos) end = absolutePath.size();
    const std::string component = absolutePath.substr(start, end - start);
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string &component : components) path += "/" + component;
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
