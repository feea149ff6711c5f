// An application-style bundle in a private temporary folder, whose files a
// fuzzer rewrites before each run; removed when the process ends normally.
#ifndef KQZ_FUZZ_SUPPORT_TEMP_BUNDLE_H
#define KQZ_FUZZ_SUPPORT_TEMP_BUNDLE_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

class TempBundle {
 public:
  explicit TempBundle(const std::string &tag);
  ~TempBundle();
  TempBundle(const TempBundle &) = delete;
  TempBundle &operator=(const TempBundle &) = delete;

  // Writes `size` bytes to `relative` (below the bundle folder), making folders.
  void write(const std::string &relative, const uint8_t *data, size_t size) const;
  void write(const std::string &relative, const std::string &text) const;

  // A new bundle of the folder (+1), or null.
  CFBundleRef open() const;

  const std::filesystem::path &path() const { return bundle_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path bundle_;
};

}  // namespace fuzz

#endif
