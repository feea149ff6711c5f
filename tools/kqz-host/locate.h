// Where the plug-in and the sample bundle are: relative to the tool in an
// install prefix, or in the build tree the tool was built in.
#ifndef KQZ_HOST_LOCATE_H
#define KQZ_HOST_LOCATE_H

#include <string>

namespace kqzhost {

// The directory of the running executable; empty when it cannot be read.
std::string ExecutableDirectory();
std::string DefaultPluginPath();
std::string DefaultSampleBundle();

}  // namespace kqzhost

#endif
