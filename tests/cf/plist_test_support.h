// Property lists made with libplist, written out as the bytes of a file.
#ifndef KQZ_TESTS_CF_PLIST_TEST_SUPPORT_H
#define KQZ_TESTS_CF_PLIST_TEST_SUPPORT_H

#include <plist/plist.h>

#include <cstdlib>
#include <string>

namespace plist_test {

// The list `root` in binary or XML form; frees `root`.
inline std::string ListBytes(plist_t root, bool binary) {
  char *bytes = nullptr;
  uint32_t length = 0;
  if (binary) {
    plist_to_bin(root, &bytes, &length);
  } else {
    plist_to_xml(root, &bytes, &length);
  }
  std::string result(bytes != nullptr ? std::string(bytes, length) : std::string());
  std::free(bytes);
  plist_free(root);
  return result;
}

}  // namespace plist_test

#endif
