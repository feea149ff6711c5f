// A plain scan of an XML info file of string values into a CFDictionary: no
// tree, no validation, nothing decoded but the bytes between the tags.
#include "bench/plain_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace benchscan {
namespace {

// The text between `open` and the next '<' after it, from `at`; moves `at`
// past it. Empty view with `at` at the end when there is none.
std::string_view Between(std::string_view text, size_t &at, std::string_view open) {
  const size_t start = text.find(open, at);
  if (start == std::string_view::npos) {
    at = text.size();
    return {};
  }
  const size_t from = start + open.size();
  const size_t end = text.find('<', from);
  at = end == std::string_view::npos ? text.size() : end;
  return text.substr(from, at - from);
}

CFStringRef StringOf(std::string_view bytes) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(bytes.data()),
                                 static_cast<CFIndex>(bytes.size()), kCFStringEncodingUTF8, false);
}

}  // namespace

CFDictionaryRef ScanFile(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat info;
  std::vector<char> bytes;
  if (::fstat(fd, &info) == 0) bytes.resize(static_cast<size_t>(info.st_size));
  const bool read = ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!read) return nullptr;
  const std::string_view text(bytes.data(), bytes.size());
  CFMutableDictionaryRef dictionary =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  size_t at = 0;
  while (at < text.size()) {
    const std::string_view key = Between(text, at, "<key>");
    if (at >= text.size()) break;
    const std::string_view value = Between(text, at, "<string>");
    CFStringRef k = StringOf(key);
    CFStringRef v = StringOf(value);
    CFDictionarySetValue(dictionary, k, v);
    CFRelease(k);
    CFRelease(v);
  }
  return dictionary;
}

int64_t ScanAndFree(const std::string &path) {
  CFDictionaryRef dictionary = ScanFile(path);
  if (dictionary == nullptr) return -1;
  const int64_t entries = CFDictionaryGetCount(dictionary);
  CFRelease(dictionary);
  return entries;
}

}  // namespace benchscan
