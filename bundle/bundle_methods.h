// The implementing functions behind the registered members of CFBundleKQZ,
// its global functions and the MainBundleKQZ extension, with the signatures
// by which the host calls them. None lets an exception reach the host.
#ifndef KQZ_BUNDLE_BUNDLE_METHODS_H
#define KQZ_BUNDLE_BUNDLE_METHODS_H

#include <cstdint>

#include "platform/host_records.h"

// Creation and lookup.
void DummyConstructor(REALobject self) noexcept;
REALobject CreateBundle(REALobject url) noexcept;
REALobject CreateBundleFile(REALfolderItem file) noexcept;
REALobject NewBundleID(REALobject id) noexcept;
REALobject GetAllBundles() noexcept;
REALobject CreateBundlesFromDirectory(REALobject url, REALobject type) noexcept;
REALobject rMainBundle() noexcept;
REALobject MainBundle(REALobject application) noexcept;
int64_t kCFBundleGetTypeID() noexcept;

// Queries of a bundle.
REALobject bundleURL(REALobject self) noexcept;
// The identifier belongs to the bundle, so the wrapper takes its own retain; a bundle without an
// identifier gives nil.
REALobject bundleID(REALobject self) noexcept;
// Gives 0 for a nil bundle. The 32-bit number is widened unsigned: 0x80000000 arrives as
// 2147483648, not as a negative value.
int64_t bundleVersion(REALobject self) noexcept;
REALobject bundleDevRegion(REALobject self) noexcept;
REALobject bundleResourceDirectory(REALobject self) noexcept;
REALobject bundlePrivateFramework(REALobject self) noexcept;
REALobject bundleSharedFramework(REALobject self) noexcept;
REALobject SupportFilesDirectoryURL(REALobject self) noexcept;
REALobject BuiltInPlugInsURL(REALobject self) noexcept;
REALobject ExecutableURL(REALobject self) noexcept;
REALobject getCFBundleCopySharedSupportURL(REALobject self) noexcept;
// Value and table go to CoreFoundation as NULL. If the table entry found is not a string, the key
// itself is returned.
REALobject getCFBundleCopyLocalizedString2(REALobject self, REALobject key) noexcept;
// An entry that is not a string gives `value`, or `key` when `value` is nil or empty.
REALobject getCFBundleCopyLocalizedString3(REALobject self, REALobject key, REALobject value) noexcept;
REALobject getCFBundleCopyLocalizedString4(REALobject self, REALobject key, REALobject value,
                                           REALobject tableName) noexcept;
// The wrapper retains the bundle's own dictionary rather than copying it, so it outlives the
// wrapper of `self`.
REALobject GetInfoDictionary(REALobject self) noexcept;
REALobject GetLocalInfoDictionary(REALobject self) noexcept;
// A nil bundle gives a null string; otherwise the result is always four bytes long, built like the
// type code below.
REALstring GetPackageInfoC(REALobject self) noexcept;
// The code is split from the top byte down: 0x4150504C becomes 41 50 50 4C, "APPL" in ASCII. One
// byte of 0x80 or more makes the whole string MacRoman.
REALstring GetPackageInfoT(REALobject self) noexcept;
REALobject getCFBundleCopyResourceURLForLocalization(REALobject self, REALobject resourceName,
                                                     REALobject resourceType, REALobject subDirName,
                                                     REALobject localizationName) noexcept;
// The result is one wrapped array, not a host array; a nil argument reaches CoreFoundation as
// NULL.
REALobject getCFBundleCopyResourceURLsOfTypeForLocalization(REALobject self, REALobject resourceType,
                                                            REALobject subDirName,
                                                            REALobject localizationName) noexcept;
REALobject getCFBundleCopyResourceURL(REALobject self, REALobject resourceName, REALobject resourceType,
                                      REALobject subDirName) noexcept;
REALobject getCFBundleCopyResourceURLsOfType(REALobject self, REALobject resourceType,
                                             REALobject subDirName) noexcept;

// Information-dictionary values, typed by their own CoreFoundation type.
REALobject GetValueForInfoDictionaryKey(REALobject self, REALobject key) noexcept;

// The standard information-dictionary keys.
REALobject getkCFBundleInfoDictionaryVersionKey() noexcept;
// Each call makes a new wrapper around the same constant, so compare keys by content, not by host
// object.
REALobject getkCFBundleExecutableKey() noexcept;
REALobject getkCFBundleIdentifierKey() noexcept;
REALobject getkCFBundleVersionKey() noexcept;
REALobject getkCFBundleDevelopmentRegionKey() noexcept;
REALobject getkCFBundleNameKey() noexcept;
REALobject getkCFBundleDisplayNameKey() noexcept;

#endif
