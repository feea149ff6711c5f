// Writes the benchmarks' bundle trees: real directories with real Info.plist
// files, so CoreFoundation reads them from disk as it would any bundle.
#include "bench/bundle_tree.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace benchtree {
namespace {

namespace fs = std::filesystem;

// The temporary root, removed with everything under it at exit.
class Root {
 public:
  Root() {
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
    // X characters.
    char pattern[] = "/tmp/kqz-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~Root() {
    // With an error code remove_all reports failure instead of throwing, which a destructor
    // running at exit could not survive.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would delete the folder in its own destructor while the other still used it.
  Root(const Root &) = delete;
  Root &operator=(const Root &) = delete;
  const fs::path &path() const { return path_; }

 private:
  fs::path path_;
};

// Made on first use and destroyed at exit. If the constructor throws, the static stays unset and
// the next call tries again.
Root &TheRoot() {
  static Root root;
  return root;
}

// MacOS and Resources stay empty: the executable that Info.plist names is not written.
void WriteBundle(const fs::path &bundle, const std::string &identifier) {
  fs::create_directories(bundle / "Contents" / "MacOS");
  fs::create_directories(bundle / "Contents" / "Resources");
  WriteFile((bundle / "Contents" / "Info.plist").string(), InfoPlist(identifier));
  // The package type followed by the signature, the same two values InfoPlist gives.
  WriteFile((bundle / "Contents" / "PkgInfo").string(), "APPL????");
}

}  // namespace

const std::string &RootPath() {
  static const std::string path = TheRoot().path().string();
  return path;
}

// A file already at the path is replaced. Binary mode writes the text byte for byte.
void WriteFile(const std::string &path, const std::string &text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The identifier goes into the XML unescaped, so it must hold no ampersand or less-than sign. The
// signature is four question marks; the backslashes keep two of them and the following less-than
// sign from being read as a trigraph.
std::string InfoPlist(const std::string &identifier) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n"
         "\t<key>CFBundleDevelopmentRegion</key>\n\t<string>English</string>\n"
         "\t<key>CFBundleExecutable</key>\n\t<string>BenchApp</string>\n"
         "\t<key>CFBundleIdentifier</key>\n\t<string>" +
         identifier +
         "</string>\n"
         "\t<key>CFBundleInfoDictionaryVersion</key>\n\t<string>6.0</string>\n"
         "\t<key>CFBundleName</key>\n\t<string>Bench App</string>\n"
         "\t<key>CFBundlePackageType</key>\n\t<string>APPL</string>\n"
         "\t<key>CFBundleShortVersionString</key>\n\t<string>1.5</string>\n"
         "\t<key>CFBundleSignature</key>\n\t<string>?\?\?\?</string>\n"
         "\t<key>CFBundleVersion</key>\n\t<string>1.5.2</string>\n"
         "\t<key>LSMinimumSystemVersion</key>\n\t<string>10.13</string>\n"
         "\t<key>NSMainNibFile</key>\n\t<string>MainMenu</string>\n"
         "\t<key>NSPrincipalClass</key>\n\t<string>NSApplication</string>\n"
         "\t<key>NSHumanReadableCopyright</key>\n\t<string>Copyright 2026 KQZ</string>\n"
         "\t<key>SUEnableSystemProfiling</key>\n\t<true/>\n"
         "\t<key>SUScheduledCheckInterval</key>\n\t<integer>86400</integer>\n"
         "\t<key>CFBundleDocumentTypes</key>\n\t<array>\n\t\t<dict>\n"
         "\t\t\t<key>CFBundleTypeExtensions</key>\n\t\t\t<array>\n"
         "\t\t\t\t<string>kqz</string>\n\t\t\t\t<string>kqzx</string>\n\t\t\t</array>\n"
         "\t\t\t<key>CFBundleTypeName</key>\n\t\t\t<string>Bench Document</string>\n"
         "\t\t\t<key>CFBundleTypeRole</key>\n\t\t\t<string>Editor</string>\n"
         "\t\t</dict>\n\t</array>\n"
         "</dict>\n</plist>\n";
}

const std::string &SingleBundlePath() {
  // The lambda runs once, on the first call, so later calls cost no disk work. A benchmark that
  // wants the writing untimed must call this before its loop.
  static const std::string path = [] {
    const fs::path bundle = TheRoot().path() / "Single.app";
    WriteBundle(bundle, "com.kqz.bench.single");
    return bundle.string();
  }();
  return path;
}

const std::string &SingleInfoPlistPath() {
  // Going through SingleBundlePath makes sure the file has been written before its path is given
  // out.
  static const std::string path = (fs::path(SingleBundlePath()) / "Contents" / "Info.plist").string();
  return path;
}

const std::string &BundleFolder(int count) {
  // Folders are remembered by count. Map nodes do not move, so a returned reference stays valid
  // when other counts are added later. No lock guards the map.
  static std::map<int, std::string> folders;
  auto found = folders.find(count);
  if (found != folders.end()) return found->second;
  const fs::path folder = TheRoot().path() / ("tree" + std::to_string(count));
  // For a count of 100 this writes tree100/B0.bundle to tree100/B99.bundle, with identifiers from
  // com.kqz.bench.tree100.b0 to com.kqz.bench.tree100.b99. The count in the identifier keeps
  // bundles of different folders apart. The folder itself appears with its first bundle, so the
  // count must be at least 1.
  for (int i = 0; i < count; ++i)
    WriteBundle(folder / ("B" + std::to_string(i) + ".bundle"),
                "com.kqz.bench.tree" + std::to_string(count) + ".b" + std::to_string(i));
  // Recorded only after every bundle is written: if a write throws, the folder is not remembered
  // as complete.
  return folders.emplace(count, folder.string()).first->second;
}

CFURLRef CopyDirectoryURL(const std::string &path) {
  // Gives null when the path is not valid UTF-8, and the caller then gets null too.
  CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(path.data()),
                                             static_cast<CFIndex>(path.size()), kCFStringEncodingUTF8, false);
  if (text == nullptr) return nullptr;
  // The last argument states that the path is a directory, so the URL is made as one without
  // relying on a trailing slash in the path.
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
  CFRelease(text);
  return url;
}

}  // namespace benchtree
