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
// Sets KQZDEBUG for --debug, then loads; the error line when the file is no plug-in.
std::optional<std::string> LoadPlugin(hostsim::Host &host, const Options &options);
// The host version as both outputs show it: a number, or null for none and NaN.
Value HostVersionValue(const Options &options);
// The host version for the human-readable output, where NaN and none stay apart.
std::string HostVersionText(const Value &hostVersion);

}  // namespace kqzhost

#endif
