// CFURL: a validated URL string with an optional base, file-system paths
// turned into escaped absolute file:// URLs and back.
#include <CoreFoundation/CFURL.h>
#include <limits.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "runtime/file_paths.h"
#include "runtime/once.h"
#include "runtime/runtime.h"
#include "runtime/string_object.h"
#include "runtime/url_syntax.h"

namespace cfstandin {
namespace {

std::string FileSystemPath(const UrlParts &parts);
bool IsLocalFile(const UrlParts &parts);

CFTypeID UrlTypeID() {
  static const CFTypeID id = RegisterType("CFURL");
  return id;
}

class Url final : public Object {
 public:
  // `text` must have parsed to `parts`; `base` is retained when given.
  Url(std::string text, UrlParts parts, CFURLRef base)
      : Object(UrlTypeID()),
        text_(std::move(text)),
        parts_(std::move(parts)),
        string_(NewStringFromUtf8(text_)),
        base_(static_cast<CFURLRef>(RetainObject(base))) {}
  ~Url() override { ReleaseObject(base_); }

  const std::string &text() const { return text_; }
  CFStringRef string() const { return string_.get(); }
  CFURLRef base() const { return base_; }
  const UrlParts &parts() const { return parts_; }

  // The components after resolution against the base chain.
  UrlParts Absolute() const {
    if (base_ == nullptr) return parts_;
    const Url *base = static_cast<const Url *>(FromRef(base_));
    return ResolveUrl(base->Absolute(), parts_);
  }

  // The absolute file-system path, resolved against the base, or nothing
  // when the URL names no local file or its path is relative. Made on first
  // use and kept: a URL and its bases never change, and a bundle look-up asks
  // for it on every call, so a repeated look-up does no unescaping.
  const std::optional<std::string> &AbsolutePath() const {
    absolutePathOnce_.Run([this] {
      const UrlParts absolute = Absolute();
      if (!IsLocalFile(absolute)) return;
      const std::string path = FileSystemPath(absolute);
      if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
          path.size() > PATH_MAX)
        return;
      absolutePath_ = path;
    });
    return absolutePath_;
  }

  bool Equals(const Object &other) const override {
    const Url &that = static_cast<const Url &>(other);
    if (text_ != that.text_) return false;
    if (base_ == nullptr || that.base_ == nullptr) return base_ == that.base_;
    return EqualObjects(base_, that.base_);
  }
  CFHashCode Hash() const override { return std::hash<std::string>()(text_); }
  std::string Describe() const override {
    if (base_ == nullptr) return text_;
    return text_ + " -- " + FromRef(base_)->Describe();
  }

 private:
  const std::string text_;
  const UrlParts parts_;
  const Owned<CFStringRef> string_;
  const CFURLRef base_;
  mutable Once absolutePathOnce_;
  mutable std::optional<std::string> absolutePath_;
};

const Url *AsUrl(CFTypeRef ref) { return AsKind<const Url>(ref, UrlTypeID()); }

CFURLRef NewUrl(const std::string &text, CFURLRef base) {
  std::optional<UrlParts> parts = ParseUrl(text);
  if (!parts) return nullptr;
  // An absolute URL ignores the base it is given.
  if (parts->scheme) base = nullptr;
  return static_cast<CFURLRef>(ToRef(new Url(text, std::move(*parts), base)));
}

bool EqualsIgnoringCase(const std::string &text, const char *lower) {
  size_t i = 0;
  for (; i < text.size() && lower[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return i == text.size() && lower[i] == '\0';
}

// As the framework makes them: the path's bytes escaped, not resolved (".",
// ".." and "//" stay); a directory's ends with "/", another's loses its
// trailing "/"s. A relative path gives a relative URL whose base is the
// working directory (the root when there is none).
CFURLRef NewFileUrl(const std::string &pathBytes, bool isDirectory) {
  if (pathBytes.empty() || pathBytes.find('\0') != std::string::npos) return nullptr;
  std::string path = pathBytes;
  if (path == "/") isDirectory = true;
  if (isDirectory && path.back() != '/') path += '/';
  while (!isDirectory && path.size() > 1 && path.back() == '/') path.pop_back();
  const bool absolute = path.front() == '/';
  Owned<CFURLRef> base;
  if (!absolute) {
    base = Owned<CFURLRef>(NewFileUrl(WorkingDirectory().value_or(std::string("/")), true));
    if (!base) return nullptr;
  }
  // The parts of a path escaped for a URL are known (escaping leaves no "?",
  // "#" or bracket): the text just made is not parsed again, so a relative
  // "a:b" stays a path rather than reading as a scheme.
  UrlParts parts;
  parts.path = EscapePath(path, true);
  if (absolute) {
    parts.scheme = "file";
    parts.authority = std::string();
  }
  std::string text = absolute ? "file://" + parts.path : parts.path;
  return static_cast<CFURLRef>(ToRef(new Url(std::move(text), std::move(parts), base.get())));
}

// The unescaped path of a URL, without a trailing slash except for "/".
std::string FileSystemPath(const UrlParts &parts) {
  std::string path = Unescape(parts.path);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Only a file URL on this machine (or a bare path) names something on disk.
bool IsLocalFile(const UrlParts &parts) {
  if (parts.scheme && !EqualsIgnoringCase(*parts.scheme, "file")) return false;
  return !parts.authority || parts.authority->empty() || EqualsIgnoringCase(*parts.authority, "localhost");
}

std::string LastComponent(const std::string &escapedPath) {
  std::string path = escapedPath;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") return path;
  const size_t slash = path.rfind('/');
  return Unescape(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

bool IsDirectoryUrlOf(CFURLRef url, const std::string &path) {
  const Url *object = AsUrl(url);
  if (object == nullptr || object->base() != nullptr || path.empty() || path.front() != '/') return false;
  const std::string &text = object->text();
  const std::string escaped = EscapePath(path, true);
  constexpr size_t kPrefix = 7;  // "file://"
  const bool slashed = escaped.back() == '/';
  return text.size() == kPrefix + escaped.size() + (slashed ? 0 : 1) &&
         text.compare(0, kPrefix, "file://") == 0 && text.compare(kPrefix, escaped.size(), escaped) == 0 &&
         (slashed || text.back() == '/');
}

const std::string *AbsoluteFileSystemPath(CFURLRef url) {
  const Url *object = AsUrl(url);
  if (object == nullptr) return nullptr;
  const std::optional<std::string> &path = object->AbsolutePath();
  return path ? &*path : nullptr;
}

}  // namespace cfstandin

using cfstandin::AsUrl;

extern "C" {

CFTypeID CFURLGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::UrlTypeID();
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
  CFSTANDIN_COUNT_CALL();
  std::string bytes;
  // Only POSIX paths: the stand-in runs where the file system is POSIX.
  if (pathStyle != kCFURLPOSIXPathStyle || !cfstandin::Utf8Of(filePath, &bytes)) return nullptr;
  return cfstandin::NewFileUrl(bytes, isDirectory != 0);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8 *buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
  CFSTANDIN_COUNT_CALL();
  if (buffer == nullptr || bufLen <= 0) return nullptr;
  return cfstandin::NewFileUrl(std::string(reinterpret_cast<const char *>(buffer), size_t(bufLen)),
                               isDirectory != 0);
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL) {
  CFSTANDIN_COUNT_CALL();
  std::string text;
  if (!cfstandin::Utf8Of(URLString, &text)) return nullptr;
  if (baseURL != nullptr && AsUrl(baseURL) == nullptr) return nullptr;
  return cfstandin::NewUrl(text, baseURL);
}

CFStringRef CFURLGetString(CFURLRef anURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  return url != nullptr ? url->string() : nullptr;
}

CFURLRef CFURLGetBaseURL(CFURLRef anURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  return url != nullptr ? url->base() : nullptr;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(relativeURL);
  if (url == nullptr) return nullptr;
  if (url->base() == nullptr) return static_cast<CFURLRef>(cfstandin::RetainObject(relativeURL));
  return cfstandin::NewUrl(url->Absolute().Join(), nullptr);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  if (url == nullptr || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  const std::string path = cfstandin::FileSystemPath(url->Absolute());
  if (path.find('\0') != std::string::npos) return nullptr;
  return cfstandin::NewStringFromUtf8(path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef anURL, Boolean resolveAgainstBase, UInt8 *buffer,
                                         CFIndex maxBufLen) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  if (url == nullptr || buffer == nullptr || maxBufLen <= 0) return false;
  const cfstandin::UrlParts parts = resolveAgainstBase ? url->Absolute() : url->parts();
  if (!cfstandin::IsLocalFile(parts)) return false;
  const std::string path = cfstandin::FileSystemPath(parts);
  if (path.empty() || path.find('\0') != std::string::npos || CFIndex(path.size()) >= maxBufLen) return false;
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = '\0';
  return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  if (url == nullptr) return false;
  const std::string path = url->Absolute().path;
  return !path.empty() && path.back() == '/';
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef anURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  if (url == nullptr) return nullptr;
  return cfstandin::NewStringFromUtf8(cfstandin::LastComponent(url->Absolute().path));
}

CFStringRef CFURLCopyPathExtension(CFURLRef anURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  if (url == nullptr) return nullptr;
  const std::string last = cfstandin::LastComponent(url->Absolute().path);
  const size_t dot = last.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return nullptr;
  return cfstandin::NewStringFromUtf8(last.substr(dot + 1));
}

CFStringRef CFURLCopyScheme(CFURLRef anURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  if (url == nullptr) return nullptr;
  const cfstandin::UrlParts parts = url->Absolute();
  return parts.scheme ? cfstandin::NewStringFromUtf8(*parts.scheme) : nullptr;
}

CFStringRef CFURLCopyPath(CFURLRef anURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  return url != nullptr ? cfstandin::NewStringFromUtf8(url->parts().path) : nullptr;
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef anURL, CFStringRef pathComponent,
                                               Boolean isDirectory) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  std::string component;
  if (url == nullptr || !cfstandin::Utf8Of(pathComponent, &component)) return nullptr;
  cfstandin::UrlParts parts = url->Absolute();
  if (parts.path.empty() || parts.path.back() != '/') parts.path += '/';
  parts.path += cfstandin::EscapePath(component, true);
  if (isDirectory && parts.path.back() != '/') parts.path += '/';
  return cfstandin::NewUrl(parts.Join(), nullptr);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef anURL) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::Url *url = AsUrl(anURL);
  if (url == nullptr) return nullptr;
  cfstandin::UrlParts parts = url->Absolute();
  std::string &path = parts.path;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (path.empty() && !parts.scheme && !parts.authority) path = "./";
  return cfstandin::NewUrl(parts.Join(), nullptr);
}

}  // extern "C"
