// Localization choice from the environment; the legacy names as a table.
#include "localization.h"

#include <algorithm>
#include <cstdlib>

namespace cfstandin::bundle {
namespace {

// Builds an ordered, duplicate-free list of language names and picks the folders that match it.
// Each environment value is split at colons, cut down to a locale and its bare language, and
// appended through AddOnce, so the first mention fixes a name's rank. The development region and
// fixed fallbacks follow. OrderLocalizations then walks such a list against the available folders,
// comparing names through CodeOf, which brings legacy names and codes to one form.
struct LegacyName {
  const char *folder;
  const char *code;
};

constexpr LegacyName kLegacyNames[] = {
    {"English", "en"}, {"German", "de"},  {"French", "fr"}, {"Japanese", "ja"},
    {"Spanish", "es"}, {"Italian", "it"}, {"Dutch", "nl"},
};

constexpr const char *kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

void AddOnce(std::vector<std::string> *list, const std::string &name) {
  if (name.empty()) return;
  if (std::find(list->begin(), list->end(), name) == list->end()) list->push_back(name);
}

// "de_DE.UTF-8@euro" -> "de_DE", "de".
void AddLocale(std::vector<std::string> *list, std::string locale) {
  // Without a "." or "@" the search gives npos, and substr then keeps the whole name.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return;
  AddOnce(list, locale);
  const size_t separator = locale.find_first_of("_-");
  if (separator != std::string::npos) AddOnce(list, locale.substr(0, separator));
}

// Lower case, "-" as "_": the form two names are compared in.
std::string Canonical(const std::string &name) {
  std::string result = name;
  for (char &c : result) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c == '-') c = '_';
  }
  return result;
}

// "German" and "DE" both give "de". A region stays: "de_DE" becomes "de_de" and does not match
// "de", which is why AddLocale lists the bare language too.
std::string CodeOf(const std::string &name) {
  const std::string canonical = Canonical(name);
  for (const LegacyName &row : kLegacyNames) {
    if (canonical == Canonical(row.folder)) return row.code;
  }
  return canonical;
}

}  // namespace

std::vector<std::string> EnvironmentLanguages() {
  std::vector<std::string> languages;
  for (const char *variable : kLanguageVariables) {
    const char *value = std::getenv(variable);
    if (value == nullptr) continue;
    const std::string text = value;
    size_t start = 0;
    // The bound includes text.size(), so an empty value or a trailing colon gives one last empty
    // piece, which AddLocale drops.
    while (start <= text.size()) {
      size_t end = text.find(':', start);
      if (end == std::string::npos) end = text.size();
      AddLocale(&languages, text.substr(start, end - start));
      start = end + 1;
    }
  }
  return languages;
}

std::vector<std::string> PreferredLocalizations(const std::string &developmentRegion) {
  std::vector<std::string> preferred = EnvironmentLanguages();
  AddOnce(&preferred, developmentRegion);
  for (const char *fallback : {"Base", "en", "English"}) AddOnce(&preferred, fallback);
  return preferred;
}

bool FolderServes(const std::string &folder, const std::string &localization) {
  return !folder.empty() && CodeOf(folder) == CodeOf(localization);
}

std::vector<std::string> OrderLocalizations(const std::vector<std::string> &preferred,
                                            const std::vector<std::string> &available) {
  std::vector<std::string> ordered;
  for (const std::string &wanted : preferred) {
    // An exact folder name first, then the ones that serve it by alias.
    if (std::find(available.begin(), available.end(), wanted) != available.end()) AddOnce(&ordered, wanted);
    // Several folders can serve one name, as "de" and "German" do; they keep their order in
    // `available`.
    for (const std::string &folder : available) {
      if (FolderServes(folder, wanted)) AddOnce(&ordered, folder);
    }
  }
  return ordered;
}

}  // namespace cfstandin::bundle
