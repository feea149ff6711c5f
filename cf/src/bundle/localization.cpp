// Localization choice: a bundle's localizations, names compared in one
// canonical form (the old folder names, the Chinese script aliases and the
// special parents as tables), the matching and the search list.
#include "bundle/localization.h"

#include <CoreFoundation/CFBundle.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "bundle/bundle_cf_helpers.h"
#include "bundle/bundle_files.h"
#include "bundle/bundle_object.h"

namespace cfstandin::bundle {
namespace {

struct NamePair {
  const char *from;
  const char *to;
};

// Old folder names and their language codes.
constexpr NamePair kLegacyNames[] = {
    {"english", "en"}, {"german", "de"},  {"french", "fr"}, {"japanese", "ja"},
    {"spanish", "es"}, {"italian", "it"}, {"dutch", "nl"},
};

// Names that stand for a longer canonical form.
constexpr NamePair kAliases[] = {{"zh", "zh_Hans"}, {"zh_CN", "zh_Hans_CN"}, {"zh_TW", "zh_Hant_TW"}};

// Parents that are not the name with its last part removed; "" is the root,
// which serves nothing.
constexpr NamePair kParents[] = {
    {"en_AU", "en_GB"}, {"en_IN", "en_GB"}, {"en_GB", "en_001"}, {"en_001", "en"}, {"zh_Hant", ""},
};

constexpr const char *kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
constexpr size_t kMaxMatchedNameLength = 157;
constexpr size_t kMaxAncestors = 8;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A list that keeps each name once, at its first place; each addition costs a
// hash probe, so a list of thousands of names is made in linear time.
class NameList {
 public:
  void Add(const std::string &name) {
    if (!name.empty() && seen_.insert(name).second) names_.push_back(name);
  }
  std::vector<std::string> Take() { return std::move(names_); }

 private:
  std::vector<std::string> names_;
  std::unordered_set<std::string> seen_;
};

void AddOnce(std::vector<std::string> *list, const std::string &name) {
  if (name.empty()) return;
  if (std::find(list->begin(), list->end(), name) == list->end()) list->push_back(name);
}

bool Contains(const std::vector<std::string> &list, const std::string &name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Compared without case, and without a copy: names are compared by the
// thousand when a bundle has many localizations.
const char *LegacyCode(std::string_view name) {
  for (const NamePair &row : kLegacyNames) {
    if (SameNameIgnoringCase(name, row.from)) return row.to;
  }
  return nullptr;
}

// The ICU base form: "-" as "_", case fixed ("pt-br" -> "pt_BR", "zh-hans"
// -> "zh_Hans"); no aliases. Built in place, part by part.
std::string BaseForm(std::string_view name) {
  std::string result;
  result.reserve(name.size());
  size_t start = 0;
  bool first = true;
  while (start <= name.size()) {
    size_t end = name.find_first_of("-_", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (!first) result += '_';
    const size_t at = result.size();
    result.append(part);
    char *text = result.data() + at;
    if (first || part.size() == 4) {
      for (size_t i = 0; i < part.size(); ++i) text[i] = LowerAscii(text[i]);
      // A script's first letter; any first character moves by the same step.
      if (!first) text[0] = char(text[0] - 'a' + 'A');
    } else if (part.size() == 2) {
      for (size_t i = 0; i < part.size(); ++i) text[i] = UpperAscii(text[i]);
    }
    first = false;
    start = end + 1;
  }
  return result;
}

// The base form with the aliases applied: "German" -> "de", "zh_CN" ->
// "zh_Hans_CN".
std::string Canonical(const std::string &name) {
  if (const char *code = LegacyCode(name)) return code;
  std::string result = BaseForm(name);
  for (const NamePair &row : kAliases) {
    if (result == row.from) return row.to;
  }
  return result;
}

// Nearest first; none for a single part or the root.
std::vector<std::string> Ancestors(std::string name) {
  std::vector<std::string> chain;
  while (chain.size() < kMaxAncestors) {
    std::optional<std::string> parent;
    for (const NamePair &row : kParents) {
      if (name == row.from) parent = row.to;
    }
    if (!parent) {
      const size_t cut = name.rfind('_');
      parent = cut == std::string::npos ? std::string() : name.substr(0, cut);
    }
    if (parent->empty()) break;
    chain.push_back(*parent);
    name = *parent;
  }
  return chain;
}

// Language and script of a canonical name ("zh_Hans_CN" -> "zh_Hans", "de_CH" -> "de").
std::string LanguageAndScript(const std::string &canonical) {
  const size_t cut = canonical.find('_');
  if (cut == std::string::npos) return canonical;
  const size_t next = canonical.find('_', cut + 1);
  const std::string second =
      canonical.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
  return second.size() == 4 ? canonical.substr(0, cut) + "_" + second : canonical.substr(0, cut);
}

bool Matchable(const std::string &name) {
  if (name.size() >= kMaxMatchedNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The available names filed for matching, each table built in one pass and
// keeping the first name of each key: a language is then matched with a few
// hash probes, so matching costs languages + names, not their product.
class Available {
 public:
  explicit Available(const std::vector<std::string> &names) {
    canonical_.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      canonical_.push_back(Canonical(names[i]));
      byBase_.emplace(BaseForm(names[i]), i);
      byCanonical_.emplace(canonical_[i], i);
      for (const std::string &ancestor : Ancestors(canonical_[i])) byAncestor_.emplace(ancestor, i);
    }
  }

  const std::string &canonical(size_t i) const { return canonical_[i]; }

  // The same name: equal base forms first ("en" is "en.lproj" before it is
  // "English.lproj"), then equal after the aliases.
  std::optional<size_t> Direct(const std::string &name) const {
    if (auto found = Find(byBase_, BaseForm(name))) return found;
    return Find(byCanonical_, Canonical(name));
  }
  // The first name whose canonical form is `canonical`.
  std::optional<size_t> WithCanonical(const std::string &canonical) const {
    return Find(byCanonical_, canonical);
  }
  // The first name that has `canonical` among its ancestors.
  std::optional<size_t> ChildOf(const std::string &canonical) const { return Find(byAncestor_, canonical); }

 private:
  static std::optional<size_t> Find(const std::unordered_map<std::string, size_t> &table,
                                    const std::string &key) {
    auto found = table.find(key);
    if (found == table.end()) return std::nullopt;
    return found->second;
  }

  std::vector<std::string> canonical_;
  std::unordered_map<std::string, size_t> byBase_;
  std::unordered_map<std::string, size_t> byCanonical_;
  std::unordered_map<std::string, size_t> byAncestor_;
};

// "de_DE.UTF-8@euro" -> "de_DE"; nothing for C and POSIX.
void AddLocale(NameList *list, const std::string &locale) {
  const std::string name = locale.substr(0, locale.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return;
  list->Add(name);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The non-empty strings of CFBundleLocalizations when it is an array.
std::vector<std::string> DeclaredLocalizations(CFDictionaryRef info) {
  std::vector<std::string> names;
  CFTypeRef value = info != nullptr ? CFDictionaryGetValue(info, CFSTR("CFBundleLocalizations")) : nullptr;
  if (value == nullptr || CFGetTypeID(value) != CFArrayGetTypeID()) return names;
  const CFArrayRef array = static_cast<CFArrayRef>(value);
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
    CFTypeRef item = CFArrayGetValueAtIndex(array, i);
    if (item == nullptr || CFGetTypeID(item) != CFStringGetTypeID()) continue;
    std::optional<std::string> text = Utf8OfString(static_cast<CFStringRef>(item));
    if (text && !text->empty()) names.push_back(*text);
  }
  return names;
}

}  // namespace

std::vector<std::string> UserLanguages() {
  NameList list;
  for (const char *variable : kLanguageVariables) {
    const char *value = std::getenv(variable);
    if (value == nullptr) continue;
    const std::string text = value;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(':', start);
      if (end == std::string::npos) end = text.size();
      AddLocale(&list, text.substr(start, end - start));
      start = end + 1;
    }
  }
  std::vector<std::string> languages = list.Take();
  if (languages.empty()) languages.push_back("en");
  return languages;
}

std::vector<std::string> MatchLocalizations(const std::vector<std::string> &preferred,
                                            const std::vector<std::string> &available) {
  if (preferred.empty() || available.empty()) return {};
  if (!std::all_of(preferred.begin(), preferred.end(), Matchable) ||
      !std::all_of(available.begin(), available.end(), Matchable)) {
    return {};
  }
  const Available names(available);
  std::optional<size_t> match;
  for (size_t i = 0; i < preferred.size() && !match; ++i) {
    match = names.Direct(preferred[i]);
    if (match) break;
    const std::string wanted = Canonical(preferred[i]);
    for (const std::string &ancestor : Ancestors(wanted)) {
      match = names.WithCanonical(ancestor);
      if (match) break;
    }
    if (match) break;
    match = names.ChildOf(wanted);
    if (!match) continue;
    // A child match yields to a later direct match of the same language and script.
    for (size_t k = i + 1; k < preferred.size(); ++k) {
      if (LanguageAndScript(Canonical(preferred[k])) != LanguageAndScript(wanted)) continue;
      if (std::optional<size_t> direct = names.Direct(preferred[k])) {
        match = direct;
        break;
      }
    }
  }
  if (!match) return {};
  NameList result;
  result.Add(available[*match]);
  std::vector<std::string> levels{names.canonical(*match)};
  for (const std::string &ancestor : Ancestors(names.canonical(*match))) levels.push_back(ancestor);
  for (const std::string &level : levels) {
    for (size_t j = 0; j < available.size(); ++j) {
      // Old folder names come only as the match itself.
      if (j == *match || names.canonical(j) != level || LegacyCode(available[j]) != nullptr) continue;
      result.Add(available[j]);
    }
  }
  return result.Take();
}

std::vector<std::string> SearchLanguages(const std::vector<std::string> &user,
                                         const std::vector<std::string> &localizations,
                                         const std::string &developmentRegion) {
  std::vector<std::string> list = MatchLocalizations(user, localizations);
  if (list.empty() && !developmentRegion.empty())
    list = MatchLocalizations({developmentRegion}, localizations);
  if (list.empty()) list = MatchLocalizations({"en_US"}, localizations);
  if (list.empty() && !localizations.empty())
    list = MatchLocalizations({localizations.front()}, localizations);
  if (!developmentRegion.empty()) {
    AddOnce(&list, developmentRegion);
  } else {
    for (const char *fallback : {"en", "English", "en_US"}) {
      if (!Contains(localizations, fallback)) continue;
      AddOnce(&list, fallback);
      break;
    }
  }
  if (list.empty()) list.push_back("en");
  return list;
}

const std::vector<std::string> &Bundle::localizations() const {
  localizationsOnce_.Run([this] {
    UncountedScope quiet;
    std::vector<std::string> names = DeclaredLocalizations(info_.get());
    // The .lproj folders in name order: only they are sorted, not the folder.
    const std::string_view suffix = kLprojSuffix;
    std::vector<std::string_view> folders;
    for (const FolderEntry &entry : Folder("")->listing()) {
      if (EndsWith(entry.name, suffix)) folders.push_back(entry.name);
    }
    std::sort(folders.begin(), folders.end());
    for (std::string_view folder : folders)
      names.emplace_back(folder.substr(0, folder.size() - suffix.size()));
    const std::string region = DevelopmentRegion();
    const std::string regionCanonical = Canonical(region);
    bool hasBase = false;
    bool hasRegion = false;
    for (const std::string &name : names) {
      hasBase = hasBase || name == kBaseLocalization;
      // The same localization: the same name, or the same canonical form.
      hasRegion = hasRegion || name == region || Canonical(name) == regionCanonical;
    }
    if (!region.empty() && ((hasBase && !hasRegion) || names.empty())) names.push_back(region);
    localizations_ = std::move(names);
  });
  return localizations_;
}

}  // namespace cfstandin::bundle

extern "C" {

CFArrayRef CFBundleCopyBundleLocalizations(CFBundleRef bundle) {
  CFSTANDIN_COUNT_CALL();
  cfstandin::bundle::Bundle *object = cfstandin::bundle::AsBundle(bundle);
  if (object == nullptr) return nullptr;
  cfstandin::UncountedScope quiet;
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (array == nullptr) return nullptr;
  for (const std::string &name : object->localizations()) {
    cfstandin::Owned<CFStringRef> string(cfstandin::bundle::NewStringFromText(name));
    if (string) CFArrayAppendValue(array, string.get());
  }
  return array;
}

}  // extern "C"
