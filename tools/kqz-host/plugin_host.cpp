// Configuring the simulated host and loading the plug-in into it.
#include "plugin_host.h"

#include <cmath>
#include <cstdlib>

#include "json_writer.h"
#include "locate.h"

namespace kqzhost {

hostsim::HostConfig HostConfigFor(const Options &options) {
  hostsim::HostConfig config;
  config.version = options.hostVersion;
  return config;
}

std::string PluginPathFor(const Options &options) {
  return options.plugin.empty() ? DefaultPluginPath() : options.plugin;
}

std::optional<std::string> LoadPlugin(hostsim::Host &host, const Options &options) {
  // The plug-in reads the switch once, at load.
  if (options.debug) setenv("KQZDEBUG", "1", 1);
  const std::string path = PluginPathFor(options);
  const hostsim::LoadResult loaded = host.load(path);
  if (loaded.ok) return std::nullopt;
  return "cannot load plug-in " + path + ": " + loaded.error;
}

Value HostVersionValue(const Options &options) {
  if (!options.hostVersion) return Value::Null();
  return Value::Real(*options.hostVersion);  // NaN is written as null
}

std::string HostVersionText(const Value &hostVersion) {
  if (hostVersion.IsNull()) return "none (the host cannot tell its version)";
  if (std::isnan(hostVersion.real)) return "nan";
  return FormatReal(hostVersion.real);
}

}  // namespace kqzhost
