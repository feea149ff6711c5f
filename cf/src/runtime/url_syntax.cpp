// URL text as RFC 3986 defines it: which characters a URL may hold, how it
// splits into components, and how a reference resolves against a base.
#include "runtime/url_syntax.h"

#include <cstring>
#include <vector>

namespace cfstandin {
namespace {

// Splits URL text into parts, joins them again, resolves references and converts between raw path
// bytes and percent escapes. ParseUrl checks the whole text against the character predicates
// before it cuts the components off one by one, and Join writes them back in URL order. ResolveUrl
// works on parts already split, using MergePaths for a relative path and RemoveDotSegments to tidy
// the result. Parts keep their escapes through all of this; EscapePath and Unescape are separate
// steps for the caller.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || std::strchr("-._~", c) != nullptr; }
bool IsSubDelim(char c) { return c != '\0' && std::strchr("!$&'()*+,;=", c) != nullptr; }
// pchar without the escape: what a path segment holds literally.
bool IsPathChar(char c) { return IsUnreserved(c) || IsSubDelim(c) || c == ':' || c == '@'; }

// Every character outside escapes: pchar, '/', '?', '#', and '[' ']' (checked by position).
bool IsUrlChar(char c) { return IsPathChar(c) || c == '/' || c == '?' || c == '#' || c == '[' || c == ']'; }

// The caller must have checked the digit with IsHex. Setting bit 0x20 folds upper case to lower,
// so 'F' and 'f' both give 5 + 10 = 15.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

bool IsValidText(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, while a trailing
      // "%4" is refused.
      if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) return false;
      i += 2;
      continue;
    }
    if (!IsUrlChar(c)) return false;
  }
  return true;
}

// Replaces what follows the base's last slash: "/a/b" with "c" gives "/a/c". An authority with an
// empty path needs the added "/", or the reference would run into the host name.
std::string MergePaths(const UrlParts &base, std::string_view reference) {
  if (base.authority && base.path.empty()) return "/" + std::string(reference);
  const size_t slash = base.path.rfind('/');
  if (slash == std::string::npos) return std::string(reference);
  return base.path.substr(0, slash + 1) + std::string(reference);
}

}  // namespace

std::string UrlParts::Join() const {
  std::string text;
  if (scheme) text += *scheme + ":";
  if (authority) text += "//" + *authority;
  text += path;
  if (query) text += "?" + *query;
  if (fragment) text += "#" + *fragment;
  return text;
}

std::optional<UrlParts> ParseUrl(std::string_view text) {
  if (text.empty() || !IsValidText(text)) return std::nullopt;
  UrlParts parts;
  std::string_view rest = text;
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  if (IsAlpha(rest[0])) {
    size_t i = 1;
    while (i < rest.size() &&
           (IsAlpha(rest[i]) || IsDigit(rest[i]) || std::strchr("+-.", rest[i]) != nullptr))
      ++i;
    // Only a colon straight after the scheme characters makes a scheme. In "a/b:c" the scan stops
    // at '/', so rest stays whole and the colon belongs to the path.
    if (i < rest.size() && rest[i] == ':') {
      parts.scheme = std::string(rest.substr(0, i));
      rest.remove_prefix(i + 1);
    }
  }
  // The fragment goes first because it may itself contain '?'; searching for the query first would
  // split "a#b?c" wrongly.
  const size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    const std::string_view fragment = rest.substr(hash + 1);
    if (fragment.find_first_of("#[]") != std::string_view::npos) return std::nullopt;
    parts.fragment = std::string(fragment);
    rest = rest.substr(0, hash);
  }
  const size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    const std::string_view query = rest.substr(question + 1);
    if (query.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    parts.query = std::string(query);
    rest = rest.substr(0, question);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t end = rest.find('/');
    // With query and fragment already gone, the authority ends at the next '/' or at the end of
    // the text, where substr accepts npos as its length.
    parts.authority = std::string(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  // Brackets belong to an IP literal in the authority, nowhere else.
  if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  parts.path = std::string(rest);
  return parts;
}

UrlParts ResolveUrl(const UrlParts &base, const UrlParts &reference) {
  UrlParts target;
  if (reference.scheme) {
    target = reference;
    target.path = RemoveDotSegments(reference.path);
    return target;
  }
  target.scheme = base.scheme;
  // The base's fragment is never inherited, even when the reference is otherwise empty.
  target.fragment = reference.fragment;
  if (reference.authority) {
    target.authority = reference.authority;
    target.path = RemoveDotSegments(reference.path);
    target.query = reference.query;
    return target;
  }
  target.authority = base.authority;
  if (reference.path.empty()) {
    target.path = base.path;
    // A reference without a path keeps the base's path, and its query too unless it brings its
    // own: "?x" against "/a?y" gives "/a?x".
    target.query = reference.query ? reference.query : base.query;
    return target;
  }
  target.path =
      RemoveDotSegments(reference.path[0] == '/' ? reference.path : MergePaths(base, reference.path));
  target.query = reference.query;
  return target;
}

std::string RemoveDotSegments(std::string_view path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string_view> segments;
  bool trailingSlash = false;
  size_t start = absolute ? 1 : 0;
  // The bound is inclusive so that a path ending in '/' yields one last empty segment, which
  // restores that slash when joined: "/a/" becomes "a" and "".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    const bool last = end == path.size();
    if (segment == ".") {
      trailingSlash = last;
    } else if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      // A final dot segment names a directory, so its slash is put back after the loop: "/a/b/.."
      // gives "/a/".
      trailingSlash = last;
    } else {
      segments.push_back(segment);
      trailingSlash = false;
    }
    start = end + 1;
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) result += '/';
    result += segments[i];
  }
  if (trailingSlash && !segments.empty() && result.back() != '/') result += '/';
  return result;
}

std::string EscapePath(std::string_view bytes, bool keepSlash) {
  static const char kHex[] = "0123456789ABCDEF";
  // A path rarely needs escaping: its plain start is copied in one go.
  size_t plain = 0;
  while (plain < bytes.size() && (IsPathChar(bytes[plain]) || (keepSlash && bytes[plain] == '/'))) ++plain;
  std::string escaped(bytes.substr(0, plain));
  if (plain == bytes.size()) return escaped;
  // Room for the worst case, where each remaining byte grows to three characters.
  escaped.reserve(bytes.size() + 2 * (bytes.size() - plain));
  for (char c : bytes.substr(plain)) {
    if (IsPathChar(c) || (keepSlash && c == '/')) {
      escaped += c;
      continue;
    }
    // Unsigned first: a negative char would shift to a negative index into kHex.
    const unsigned char byte = static_cast<unsigned char>(c);
    escaped += '%';
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 0xF];
  }
  return escaped;
}

std::string Unescape(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // One pass only, so decoded output is not read again: "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      continue;
    }
    bytes += text[i];
  }
  return bytes;
}

}  // namespace cfstandin
