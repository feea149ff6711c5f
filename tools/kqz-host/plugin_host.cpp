// Configuring the simulated host and loading the plug-in into it.
#include "plugin_host.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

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
  // LocalizedString has no localization argument: it answers in the user's
  // language, so --localization makes LANG that language.
  if (options.localization) setenv("LANGUAGE", options.localization->c_str(), 1);
  const std::string path = PluginPathFor(options);
  const hostsim::LoadResult loaded = host.load(path);
  if (loaded.ok) return std::nullopt;
  return "cannot load plug-in " + path + ": " + loaded.error;
}

std::string AbsoluteFolderPath(const std::string &path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  std::string text = absolute.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

Value HostVersionValue(const Options &options) {
  if (!options.hostVersion) return Value::Null();
  return Value::Real(*options.hostVersion);  // written as null when not finite
}

void SetHostVersion(Value &document, const Options &options) {
  document.Set("hostVersion", HostVersionValue(options));
  document.Set("hostVersionAsGiven", Value::String(options.hostVersion ? options.hostVersionText : "none"));
}

namespace {

std::string NumberText(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number > 0 ? "inf" : "-inf";
  return FormatReal(number);
}

}  // namespace

std::string HostVersionText(const Value &document) {
  const Value *number = document.Find("hostVersion");
  if (number == nullptr || number->IsNull()) return "none (the host cannot tell its version)";
  const std::string reported = NumberText(number->real);
  const Value *given = document.Find("hostVersionAsGiven");
  if (given == nullptr) return reported;
  // Only a number out of a double's range reads as another one.
  errno = 0;
  std::strtod(given->text.c_str(), nullptr);
  if (errno != ERANGE || reported == given->text) return given->text;
  return given->text + " (reported as " + reported + ")";
}

}  // namespace kqzhost
