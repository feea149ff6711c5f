// Writes the files of a test bundle: Contents/Info.plist, PkgInfo, an
// executable, resources with an en.lproj localization and string tables.
#include "support/bundle_tree.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "framework_rules.h"

namespace fs = std::filesystem;

namespace {

// Builds an application-style bundle on disk and takes it away again. The constructor makes a
// fresh temporary root, places the .app folder inside it and writes each file through one helper
// that creates parent folders first. A file or root that cannot be made throws, so a test does not
// go on with half a bundle. The destructor removes the root with everything in it.
void WriteFile(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A stream that could not be opened is caught here too, since it is already in a failed state.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path MakeTempRoot() {
  std::string pattern = (fs::temp_directory_path() / "kqz-bundle-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so the pattern is the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string UniqueIdentifier() {
  static std::atomic<int> counter{0};
  // The process id separates test programs running at the same time, the counter the trees of one
  // process: process 812 gets probe812.0, then probe812.1.
  return "com.kqz.test.probe" + std::to_string(getpid()) + "." + std::to_string(counter++);
}

// The options go into the XML unescaped, so a name, version or identifier must not contain
// characters such as & or <. The Probe keys give one value of each property list type they name.
std::string InfoPlist(const BundleTreeOptions &options, const std::string &identifier) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleDevelopmentRegion</key><string>en</string>
  <key>CFBundleDisplayName</key><string>Probe Display</string>
  <key>CFBundleExecutable</key><string>)" +
         options.name + R"(</string>
  <key>CFBundleIdentifier</key><string>)" +
         identifier + R"(</string>
  <key>CFBundleInfoDictionaryVersion</key><string>6.0</string>
  <key>CFBundleName</key><string>)" +
         options.name + R"(</string>
  <key>CFBundleVersion</key><string>)" +
         options.version + R"(</string>
  <key>ProbeString</key><string>text</string>
  <key>ProbeNumber</key><integer>42</integer>
  <key>ProbeBoolean</key><true/>
  <key>ProbeArray</key><array><string>a</string><string>b</string></array>
  <key>ProbeDictionary</key><dict><key>k</key><string>v</string></dict>
  <key>ProbeData</key><data>S1FaIQ==</data>
  <key>ProbeDate</key><date>2024-05-01T12:30:00Z</date>
</dict>
</plist>
)";
}

}  // namespace

BundleTree::BundleTree(const BundleTreeOptions &options)
    : root_(MakeTempRoot()),
      bundle_(root_ / (options.name + ".app")),
      identifier_(options.identifier.empty() ? UniqueIdentifier() : options.identifier) {
  const fs::path contents = bundle_ / "Contents";
  WriteFile(contents / "Info.plist", InfoPlist(options, identifier_));
  // Without the option there is no file; an empty string still writes an empty one.
  if (options.pkgInfo) WriteFile(contents / "PkgInfo", *options.pkgInfo);
  // Where the framework looks first for the executable of a Contents/ bundle.
  const fs::path executables = contents / framework_rules::kExecutablesFolder;
  WriteFile(executables / options.name, "#!/bin/sh\n");
  // A newly written file has no execute permission, so it is granted here.
  fs::permissions(executables / options.name, fs::perms::owner_all);
  const fs::path resources = contents / "Resources";
  WriteFile(resources / "Greeting.txt", "hello\n");
  WriteFile(resources / "Notes.txt", "notes\n");
  WriteFile(resources / "Docs" / "Guide.txt", "guide\n");
  WriteFile(resources / "en.lproj" / "Welcome.txt", "welcome\n");
  WriteFile(resources / "en.lproj" / "Localizable.strings", "\"Hello\" = \"Hello, world\";\n");
  WriteFile(resources / "en.lproj" / "Menu.strings", "\"Open\" = \"Open file\";\n");
  // Differs from "Probe Display" in Info.plist, so a test can tell the localized name from the
  // plain one.
  WriteFile(resources / "en.lproj" / "InfoPlist.strings", "\"CFBundleDisplayName\" = \"Probe Local\";\n");
}

BundleTree::~BundleTree() {
  std::error_code ignored;
  // With an error code argument a failed removal is reported there and not thrown, which from a
  // destructor would end the program.
  fs::remove_all(root_, ignored);
}
