// Choice of localizations: the user's languages from the environment, a
// bundle's localizations, the matching of a language list against them, and
// the bundle's search list built from them.
#ifndef CFSTANDIN_LOCALIZATION_H
#define CFSTANDIN_LOCALIZATION_H

#include <string>
#include <vector>

namespace cfstandin::bundle {

// A localization's folder is its name and this suffix.
constexpr const char *kLprojSuffix = ".lproj";
// The localization that holds what every language shares.
constexpr const char *kBaseLocalization = "Base";

// The user's languages: each entry of LANGUAGE (a ":" list), then LC_ALL,
// LC_MESSAGES and LANG, each that is set, without encoding or modifier
// ("de_DE.UTF-8@euro" is "de_DE"); "C" and "POSIX" are passed over; no
// duplicates. With none at all: "en".
std::vector<std::string> UserLanguages();

// The names of `available` that serve the first entry of `preferred` that any
// of them serves (directly, by an old name such as "German", by an ancestor
// such as "de" for "de_CH", or by a child such as "de_DE" for "de"): the match
// first, then the other names for the same language or one of its ancestors.
// Empty when nothing matches, or when either list is empty or holds a name
// that is not ASCII or is 157 characters or longer.
std::vector<std::string> MatchLocalizations(const std::vector<std::string> &preferred,
                                            const std::vector<std::string> &available);

// The bundle's search list: the user's languages matched against the
// bundle's localizations (else the development region, then "en_US", then
// the first localization), then the development region when it is not in the
// list yet (without one: the first of "en", "English", "en_US" the bundle
// has); "en" when all that gives nothing.
std::vector<std::string> SearchLanguages(const std::vector<std::string> &user,
                                         const std::vector<std::string> &localizations,
                                         const std::string &developmentRegion);

}  // namespace cfstandin::bundle

#endif
