// The library's bundle information property list, in a section of its own so
// standard binary tools can read it from the file.
#if defined(__APPLE__)
#define KQZ_INFO_PLIST_SECTION "__TEXT,__info_plist"
#else
// Mach-O wants a segment and a section name, while ELF takes a single section name, hence the two
// spellings.
#define KQZ_INFO_PLIST_SECTION ".kqz_info_plist"
#endif

namespace {

__attribute__((used, section(KQZ_INFO_PLIST_SECTION))) const char kInfoPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>CFBundleDevelopmentRegion</key>\n"
    "\t<string>English</string>\n"
    "\t<key>CFBundleIdentifier</key>\n"
    "\t<string>com.kqz.plugin.CFBundleKQZ</string>\n"
    "\t<key>CFBundleInfoDictionaryVersion</key>\n"
    "\t<string>6.0</string>\n"
    "\t<key>CFBundleName</key>\n"
    "\t<string>CFBundleKQZ</string>\n"
    "\t<key>CFBundleShortVersionString</key>\n"
    "\t<string>1.0.0</string>\n"
    "\t<key>CFBundleVersion</key>\n"
    "\t<string>1.0.0</string>\n"
    "\t<key>CFBundleSignature</key>\n"
    "\t<string>?\?\?\?</string>\n"
    "\t<key>CFBundleGetInfoString</key>\n"
    "\t<string>CFBundleKQZ 1.0.0, CoreFoundation bundles for host code</string>\n"
    "\t<key>NSHumanReadableCopyright</key>\n"
    "\t<string>Copyright 2026 the KQZ plug-in authors</string>\n"
    "</dict>\n"
    "</plist>\n";

}  // namespace
