// Choice of localizations: the user's languages from the environment, the
// bundle's development region, and the legacy .lproj folder names.
#ifndef CFSTANDIN_LOCALIZATION_H
#define CFSTANDIN_LOCALIZATION_H

#include <string>
#include <vector>

namespace cfstandin::bundle {

// Languages from LANGUAGE (a ":" list), LC_ALL, LC_MESSAGES and LANG, in that
// order, each as "de_DE" then "de" ("de_DE.UTF-8@euro" gives both); "C" and
// "POSIX" are passed over; no duplicates.
std::vector<std::string> EnvironmentLanguages();

// Names to try, in order: the environment's languages, `developmentRegion`,
// "Base", then "en" and "English"; no duplicates.
std::vector<std::string> PreferredLocalizations(const std::string &developmentRegion);

// Whether a .lproj folder named `folder` (without ".lproj") serves
// `localization`: the same name (case-insensitive, "_" and "-" alike), or a
// legacy name ("German") and its language code ("de") either way.
bool FolderServes(const std::string &folder, const std::string &localization);

// The .lproj folders of `available` (names without ".lproj") in the order of
// `preferred`, each once.
std::vector<std::string> OrderLocalizations(const std::vector<std::string> &preferred,
                                            const std::vector<std::string> &available);

}  // namespace cfstandin::bundle

#endif
