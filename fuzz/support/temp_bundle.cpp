// The fuzzers' temporary bundle folder.
#include "support/temp_bundle.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fuzz {

TempBundle::TempBundle(const std::string &tag) {
  // The process ID keeps fuzzers running side by side with the same tag apart: tag "strings" in
  // process 412 gives "kqz-fuzz-strings-412".
  root_ = std::filesystem::temp_directory_path() / ("kqz-fuzz-" + tag + "-" + std::to_string(getpid()));
  bundle_ = root_ / "Fuzz.app";
  std::error_code error;
  std::filesystem::create_directories(bundle_ / "Contents" / "Resources", error);
  // A folder that already exists is no error, so one left under the same name is used again with
  // whatever files it holds.
  if (error) {
    std::fprintf(stderr, "cannot make %s: %s\n", bundle_.c_str(), error.message().c_str());
    std::abort();
  }
}

TempBundle::~TempBundle() {
  std::error_code ignored;
  // Removing `root_` takes the bundle inside it along. The error-code overload reports a failed
  // removal without throwing out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

void TempBundle::write(const std::string &relative, const uint8_t *data, size_t size) const {
  std::filesystem::path file = bundle_ / relative;
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  // Truncating matters when a run writes fewer bytes than the last: the old tail would otherwise
  // stay in the file. If the parent folder could not be made, opening fails and the check below
  // aborts.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::abort();
  }
}

void TempBundle::write(const std::string &relative, const std::string &text) const {
  write(relative, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

CFBundleRef TempBundle::open() const {
  const std::string path = bundle_.string();
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8 *>(path.data()), static_cast<CFIndex>(path.size()), true);
  if (url == nullptr) return nullptr;
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  // Our reference to the URL is dropped whether or not the bundle was made; the caller must
  // release a non-null bundle.
  CFRelease(url);
  return bundle;
}

}  // namespace fuzz
