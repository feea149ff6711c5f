// libplist reading a file as fast as it can be done: one open, one fstat for
// the size, one read, plist_from_memory, plist_free.
#include "bench/libplist_read.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace benchplist {

int64_t ReadAndParse(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  struct stat info;
  std::vector<char> bytes;
  if (::fstat(fd, &info) == 0) bytes.resize(static_cast<size_t>(info.st_size));
  const bool read = ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  plist_t root = nullptr;
  if (read) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  const int64_t entries = root != nullptr && plist_get_node_type(root) == PLIST_DICT
                              ? static_cast<int64_t>(plist_dict_get_size(root))
                              : -1;
  if (root != nullptr) plist_free(root);
  return entries;
}

}  // namespace benchplist
