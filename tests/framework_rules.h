// Where the CoreFoundation the tests run on answers differently by rule. The
// stand-in answers as the framework does on macOS, except for the differences
// cf/README.md lists; an installed CoreFoundation (the open-source build on
// Linux) answers as that build does on its platform.
#ifndef KQZ_TESTS_FRAMEWORK_RULES_H
#define KQZ_TESTS_FRAMEWORK_RULES_H

namespace framework_rules {

#if defined(KQZ_TESTS_INSTALLED_CF)
inline constexpr bool kInstalled = true;
#else
inline constexpr bool kInstalled = false;
#endif

// The executables folder inside Contents/ is named for the platform: MacOS on
// macOS, Linux for the open-source build on Linux.
inline constexpr const char *kExecutablesFolder = kInstalled ? "Linux" : "MacOS";

// The framework's tables keep every bundle it made for the life of the
// process; the stand-in lets a bundle die with its last release.
inline constexpr bool kBundlesOutliveTheirLastRelease = kInstalled;

// The user's languages: the stand-in reads LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG; the framework its AppleLanguages argument or preference, else "en".
inline constexpr bool kLanguagesFromTheEnvironment = !kInstalled;

// The info dictionary has a CFBundleInfoPlistURL entry on macOS; the
// open-source build keeps that URL to itself.
inline constexpr bool kInfoDictionaryHasItsURL = !kInstalled;

// A folder whose path is not UTF-8 is a bundle where paths are bytes (macOS
// names are always UTF-8, so the stand-in answers as for any folder); the
// open-source build makes no bundle of it, its paths being Unicode strings.
inline constexpr bool kNonUtf8PathsMakeBundles = !kInstalled;

// Why an info file is not read: the stand-in says it in its log, which
// kqz-host shows on standard error; the open-source build writes its own line
// there ("There was an error parsing the Info.plist ...").
inline constexpr bool kParseErrorsInTheStandInsLog = !kInstalled;

}  // namespace framework_rules

#endif
