// URL text as RFC 3986 defines it: validation, splitting into components,
// resolution against a base, dot-segment removal and percent escapes.
#ifndef CFSTANDIN_URL_SYNTAX_H
#define CFSTANDIN_URL_SYNTAX_H

#include <optional>
#include <string>
#include <string_view>

namespace cfstandin {

struct UrlParts {
  std::optional<std::string> scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  std::string Join() const;
};

// Splits a URL reference; nullopt when it holds a character a URL may not
// hold unescaped (a space, non-ASCII, ...), a broken escape or a second '#'.
std::optional<UrlParts> ParseUrl(std::string_view text);

// The target of `reference` taken relative to the absolute `base`.
UrlParts ResolveUrl(const UrlParts &base, const UrlParts &reference);

// "a/./b/../c" -> "a/c"; ".." never climbs above the root.
std::string RemoveDotSegments(std::string_view path);

// Escapes every byte a path segment may not hold (keeps '/' when asked).
std::string EscapePath(std::string_view bytes, bool keepSlash);
// Undoes %XX escapes; malformed escapes are kept as they are.
std::string Unescape(std::string_view text);

}  // namespace cfstandin

#endif
