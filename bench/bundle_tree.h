// Bundle directories for the benchmarks, written once per process into a
// temporary folder that goes when the process ends.
#ifndef KQZ_BENCH_BUNDLE_TREE_H
#define KQZ_BENCH_BUNDLE_TREE_H

#include <string>

#include "platform/cf.h"

namespace benchtree {

// The Info.plist text of a typical application bundle.
std::string InfoPlist(const std::string &identifier);

// One application-style bundle (Contents/Info.plist, Contents/MacOS, ...).
const std::string &SingleBundlePath();
const std::string &SingleInfoPlistPath();

// A folder holding `count` application-style bundles, each with an identifier of its own.
const std::string &BundleFolder(int count);

// The temporary folder everything here is written under.
const std::string &RootPath();
// Writes `text` to `path`, making the folders on the way.
void WriteFile(const std::string &path, const std::string &text);

// A file URL (+1) of a directory.
CFURLRef CopyDirectoryURL(const std::string &path);

}  // namespace benchtree

#endif
