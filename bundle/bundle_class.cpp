// The member tables of CFBundleKQZ, its global functions and the two
// class-extension records, as registered (flag fix-ups rewrite them in place).
#include "bundle/bundle_class.h"

#include <cstddef>
#include <cstdint>

#include "bundle/bundle_methods.h"

namespace {

// Binds the C++ functions behind CFBundleKQZ to the declaration texts under which host code calls
// them. A table row pairs a function, its type erased by Proc, with that text and a flags word.
// The class tables are private to this file and leave it through the records that point at them,
// while the global functions are exported as a bare array. Records hold addresses, not copies, so
// a row rewritten in place is seen through its record too. Counts are derived from the array
// types, so a record cannot disagree with its table.
template <typename Function>
REALproc Proc(Function *function) {
  // The cast discards the signature, so the compiler can't check a function against its
  // declaration text: change both together. A reinterpret_cast is not allowed in a constant
  // expression, which is why Proc, unlike CountOf, is not constexpr.
  return reinterpret_cast<REALproc>(function);
}

// Flags words as the host receives them.
constexpr uint32_t kMemberFlags = 4;
// The member bit 4 plus 0x80; only the "Constructor" row carries it.
constexpr uint32_t kConstructorFlags = 0x84;
// Used twice, in the method row and in the mFlags of its extension record; the member bit 4 is not
// part of it.
constexpr uint32_t kApplicationFlags = 0x200;
constexpr uint32_t kConsoleApplicationFlags = 8;

// Instance members. The three LocalizedString rows share a name and differ only in their parameter
// lists, so each needs a function of its own taking one, two or three strings.
REALmethodDefinition BinaryMethods[] = {
    {Proc(DummyConstructor), nullptr, "Constructor", kConstructorFlags, 0, nullptr},
    {Proc(bundleURL), nullptr, "URL as CFURLKQZ", kMemberFlags, 0, nullptr},
    {Proc(bundleID), nullptr, "Identifier as CFStringKQZ", kMemberFlags, 0, nullptr},
    {Proc(bundleVersion), nullptr, "Version as Integer", kMemberFlags, 0, nullptr},
    {Proc(bundleDevRegion), nullptr, "DevelopmentRegion as CFStringKQZ", kMemberFlags, 0, nullptr},
    {Proc(bundleResourceDirectory), nullptr, "ResourceDirectory as CFURLKQZ", kMemberFlags, 0, nullptr},
    {Proc(bundlePrivateFramework), nullptr, "PrivateFrameworksDirectory as CFURLKQZ", kMemberFlags, 0,
     nullptr},
    {Proc(bundleSharedFramework), nullptr, "SharedFrameworksDirectory as CFURLKQZ", kMemberFlags, 0, nullptr},
    {Proc(SupportFilesDirectoryURL), nullptr, "SupportFilesDirectory as CFURLKQZ", kMemberFlags, 0, nullptr},
    {Proc(BuiltInPlugInsURL), nullptr, "BuiltInPlugInsDirectory as CFURLKQZ", kMemberFlags, 0, nullptr},
    {Proc(ExecutableURL), nullptr, "ExecutableFile as CFURLKQZ", kMemberFlags, 0, nullptr},
    {Proc(getCFBundleCopySharedSupportURL), nullptr, "SharedSupportURL as CFURLKQZ", kMemberFlags, 0,
     nullptr},
    {Proc(getCFBundleCopyLocalizedString2), nullptr, "LocalizedString(key as CFStringKQZ) as CFStringKQZ",
     kMemberFlags, 0, nullptr},
    {Proc(getCFBundleCopyLocalizedString3), nullptr,
     "LocalizedString(key as CFStringKQZ, value as CFStringKQZ) as CFStringKQZ", kMemberFlags, 0, nullptr},
    {Proc(getCFBundleCopyLocalizedString4), nullptr,
     "LocalizedString(key as CFStringKQZ, value as CFStringKQZ, TableName as CFStringKQZ) as CFStringKQZ",
     kMemberFlags, 0, nullptr},
    {Proc(GetInfoDictionary), nullptr, "GetInfoDictionary as CFDictionaryKQZ", kMemberFlags, 0, nullptr},
    {Proc(GetLocalInfoDictionary), nullptr, "GetLocalInfoDictionary as CFDictionaryKQZ", kMemberFlags, 0,
     nullptr},
    {Proc(GetValueForInfoDictionaryKey), nullptr,
     "GetValueForInfoDictionaryKey(key as CFStringKQZ) as CFObjectKQZ", kMemberFlags, 0, nullptr},
    {Proc(GetPackageInfoC), nullptr, "PackageMacCreator as string", kMemberFlags, 0, nullptr},
    {Proc(GetPackageInfoT), nullptr, "PackageMacType as string", kMemberFlags, 0, nullptr},
    {Proc(getCFBundleCopyResourceURLForLocalization), nullptr,
     "ResourceURLForLocalization(resourceName as CFStringKQZ, resourceType as CFStringKQZ, subDirName as "
     "CFStringKQZ, localizationName as CFStringKQZ) as CFURLKQZ",
     kMemberFlags, 0, nullptr},
    {Proc(getCFBundleCopyResourceURLsOfTypeForLocalization), nullptr,
     "ResourceURLsOfTypeForLocalization(resourceType as CFStringKQZ, subDirName as CFStringKQZ, "
     "localizationName as CFStringKQZ) as CFArrayKQZ",
     kMemberFlags, 0, nullptr},
    {Proc(getCFBundleCopyResourceURL), nullptr,
     "ResourceURL(resourceName as CFStringKQZ, resourceType as CFStringKQZ, subDirName as CFStringKQZ) as "
     "CFURLKQZ",
     kMemberFlags, 0, nullptr},
    {Proc(getCFBundleCopyResourceURLsOfType), nullptr,
     "ResourceURLsOfType(resourceType as CFStringKQZ, subDirName as CFStringKQZ) as CFArrayKQZ", kMemberFlags,
     0, nullptr},
};

// These rows carry the same flags as instance members; what makes them shared is the sharedMethods
// field of BundleClass. MainBundle is bound to rMainBundle, which takes no instance argument.
REALmethodDefinition sharedMethods[] = {
    {Proc(getkCFBundleInfoDictionaryVersionKey), nullptr, "kCFBundleInfoDictionaryVersionKey as CFStringKQZ",
     kMemberFlags, 0, nullptr},
    {Proc(getkCFBundleExecutableKey), nullptr, "kCFBundleExecutableKey as CFStringKQZ", kMemberFlags, 0,
     nullptr},
    {Proc(getkCFBundleIdentifierKey), nullptr, "kCFBundleIdentifierKey as CFStringKQZ", kMemberFlags, 0,
     nullptr},
    {Proc(getkCFBundleVersionKey), nullptr, "kCFBundleVersionKey as CFStringKQZ", kMemberFlags, 0, nullptr},
    {Proc(getkCFBundleDevelopmentRegionKey), nullptr, "kCFBundleDevelopmentRegionKey as CFStringKQZ",
     kMemberFlags, 0, nullptr},
    {Proc(getkCFBundleNameKey), nullptr, "kCFBundleNameKey as CFStringKQZ", kMemberFlags, 0, nullptr},
    {Proc(getkCFBundleDisplayNameKey), nullptr, "kCFBundleDisplayNameKey as CFStringKQZ", kMemberFlags, 0,
     nullptr},
    {Proc(rMainBundle), nullptr, "MainBundle as CFBundleKQZ", kMemberFlags, 0, nullptr},
};

// An extension method receives an object, so the row uses MainBundle, which ignores that argument
// and returns what rMainBundle returns.
REALmethodDefinition ApplicationMethods[] = {
    {Proc(MainBundle), nullptr, "MainBundleKQZ as CFBundleKQZ", kApplicationFlags, 0, nullptr},
};

// Same function and text as the row above, but in an array of its own because the flags word
// differs.
REALmethodDefinition ConsoleApplicationMethods[] = {
    {Proc(MainBundle), nullptr, "MainBundleKQZ as CFBundleKQZ", kConsoleApplicationFlags, 0, nullptr},
};

// Takes the array by reference, so N comes from its type; a plain pointer does not compile instead
// of giving a wrong count.
template <typename T, std::size_t N>
constexpr int64_t CountOf(T (&)[N]) {
  return static_cast<int64_t>(N);
}

// The record of a class extension: the host class's name, its methods and
// flags; every other field zero (no superclass, data, constructor or tables).
template <std::size_t N>
constexpr REALclassDefinition ExtensionOf(const char *className, REALmethodDefinition (&methods)[N],
                                          uint32_t flags) {
  // Value-initialized first, so fields not assigned below are null or zero. The record keeps only
  // the address of the methods, so the array must outlive it; both arrays passed here are static.
  REALclassDefinition record{};
  record.name = className;
  record.methods = methods;
  record.methodCount = CountOf(methods);
  record.mFlags = flags;
  return record;
}

// Adding or dropping a row stops the build until the number here is changed as well. Only the
// counts are checked, not the pairing of functions and texts.
static_assert(CountOf(BinaryMethods) == 24 && CountOf(sharedMethods) == 8, "the class's member tables");

}  // namespace

// No constructor or destructor function: construction goes through the
// "Constructor" entry, and the instance data is the base class's alone.
REALclassDefinition BundleClass = {
    0,                       // version: stamped at registration
    "CFBundleKQZ",           // name
    "CFObjectKQZ",           // superName
    0,                       // dataSize
    nullptr,                 // constructor
    nullptr,                 // destructor
    nullptr,                 // properties
    0,                       // propertyCount
    BinaryMethods,           // methods
    CountOf(BinaryMethods),  // methodCount
    kMemberFlags,            // mFlags
    nullptr,                 // sharedProperties
    0,                       // sharedPropertyCount
    sharedMethods,           // sharedMethods
    CountOf(sharedMethods),  // sharedMethodCount
};

// The length is fixed by the header: a seventh row would not compile, but removing one without
// lowering the constant leaves a zeroed row at the end. The two CreateBundleKQZ rows are
// overloads, told apart by a CFURLKQZ or a folderitem parameter.
REALmethodDefinition globalBundleMethods[kGlobalBundleMethodCount] = {
    {Proc(kCFBundleGetTypeID), nullptr, "kCFBundleKQZTypeID as integer", kMemberFlags, 0, nullptr},
    {Proc(CreateBundle), nullptr, "CreateBundleKQZ(url as CFURLKQZ) as CFBundleKQZ", kMemberFlags, 0,
     nullptr},
    {Proc(CreateBundleFile), nullptr, "CreateBundleKQZ(file as folderitem) as CFBundleKQZ", kMemberFlags, 0,
     nullptr},
    {Proc(NewBundleID), nullptr, "GetBundleWithIdentifierKQZ(id as CFStringKQZ) as CFBundleKQZ", kMemberFlags,
     0, nullptr},
    {Proc(GetAllBundles), nullptr, "GetAllBundlesKQZ as CFArrayKQZ", kMemberFlags, 0, nullptr},
    {Proc(CreateBundlesFromDirectory), nullptr,
     "CreateBundlesFromDirectoryKQZ(url as CFURLKQZ, type as CFStringKQZ) as CFArrayKQZ", kMemberFlags, 0,
     nullptr},
};

// Class extensions of existing host classes: no superclass, one method each.
REALclassDefinition ApplicationClass = ExtensionOf("Application", ApplicationMethods, kApplicationFlags);
// Gives methodCount 1 and mFlags 8, the same word its single method row carries; keep the two
// equal.
REALclassDefinition ConsoleApplicationClass =
    ExtensionOf("ConsoleApplication", ConsoleApplicationMethods, kConsoleApplicationFlags);
