// The simulated host a command runs in: configured from the options, with the
// plug-in loaded into it.
#ifndef KQZ_HOST_PLUGIN_HOST_H
#define KQZ_HOST_PLUGIN_HOST_H

#include <hostsim/host.h>

#include <optional>
#include <string>

#include "options.h"
#include "value.h"

namespace kqzhost {

hostsim::HostConfig HostConfigFor(const Options &options);
// The --plugin path, or the plug-in beside the tool.
std::string PluginPathFor(const Options &options);
// Sets KQZDEBUG for --debug and LANGUAGE, the user's language the stand-in
// reads, for --localization; then loads; the error line when the file is no plug-in.
std::optional<std::string> LoadPlugin(hostsim::Host &host, const Options &options);
// A host's FolderItem holds a clean absolute path, whatever the user typed:
// `path` made absolute, "." and ".." resolved, no trailing '/'.
std::string AbsoluteFolderPath(const std::string &path);
// The host version as JSON shows it: a number, or null for none, NaN and the
// infinities, which JSON lacks.
Value HostVersionValue(const Options &options);
// Sets hostVersion and hostVersionAsGiven, the text given on the command line
// (so "inf", "nan" and "none" stay apart, and "1e-400" shows as written).
void SetHostVersion(Value &document, const Options &options);
// The host version for the human-readable output: as given, and the number the
// host reports when the text was out of a double's range ("1e-400 (reported as 0.0)").
std::string HostVersionText(const Value &document);

}  // namespace kqzhost

#endif
