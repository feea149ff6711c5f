// The host's own classes (application, FolderItem, exceptions) and the
// FolderItem path properties.
#include <string>

#include "core.h"

namespace hostsim::detail {
namespace {

// Supplies the classes the host itself provides and turns a file path into a URL.
// RegisterHostClasses makes one ClassEntry for each table row and moves it into the registry, in
// table order. FileURL is separate from that and works on the text alone, without looking at the
// disk.
struct HostClassRow {
  const char *name;
  const char *superName;
  HostClassKind kind;
};

// A superclass stands above the rows that name it, so it is registered before them.
constexpr HostClassRow kHostClasses[] = {
    {"Application", "", HostClassKind::Application},
    {"ConsoleApplication", "", HostClassKind::ConsoleApplication},
    {"FolderItem", "", HostClassKind::FolderItem},
    {"RuntimeException", "", HostClassKind::Exception},
    {"OutOfMemoryException", "RuntimeException", HostClassKind::Exception},
    {"OutOfBoundsException", "RuntimeException", HostClassKind::Exception},
};

bool IsUnreserved(unsigned char c) {
  // The slash is kept as it is, so the path's separators survive the escaping.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

void RegisterHostClasses(Core &core) {
  for (const HostClassRow &row : kHostClasses) {
    ClassEntry entry;
    entry.copy.name = row.name;
    entry.copy.superName = row.superName;
    entry.hostKind = row.kind;
    core.registry.RegisterHostClass(std::move(entry));
  }
}

// "file://" and the path, percent-escaped byte by byte; a directory ends with "/".
std::string FileURL(const std::string &path, bool isDirectory) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 0x7F. A space, 0x20, becomes
  // "%20".
  for (unsigned char c : path) {
    if (IsUnreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  if (isDirectory && (url.empty() || url.back() != '/')) url += '/';
  return url;
}

}  // namespace hostsim::detail
