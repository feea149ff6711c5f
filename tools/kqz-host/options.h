// The command line of kqz-host: commands, options and the query forms of inspect.
#ifndef KQZ_HOST_OPTIONS_H
#define KQZ_HOST_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace kqzhost {

// interface and inspect report; get, localized and resource print one value
// alone, for scripts.
enum class Command { kNone, kInterface, kInspect, kGet, kLocalized, kResource };

inline constexpr double kDefaultHostVersion = 2021.0;

// --localized KEY[=VALUE][@TABLE]: the form given picks the overload called.
struct LocalizedQuery {
  std::string label;  // the argument as written; names the answer
  std::string key;
  std::optional<std::string> value;
  std::optional<std::string> table;
};

// --resource NAME[.TYPE][@SUBDIR]
struct ResourceQuery {
  std::string label;
  std::string name;
  std::optional<std::string> type;
  std::optional<std::string> subdir;
};

// --resources-of-type TYPE[@SUBDIR]; an empty TYPE asks for every type.
struct TypeQuery {
  std::string label;
  std::optional<std::string> type;
  std::optional<std::string> subdir;
};

struct Options {
  Command command = Command::kNone;
  bool help = false;
  bool version = false;
  bool json = false;
  bool markdown = false;  // interface: the host programmer's reference
  bool debug = false;
  // The version the simulated host reports; none: the host lacks "REALGetRBVersion".
  std::optional<double> hostVersion = kDefaultHostVersion;
  std::string hostVersionText = "2021.0";  // as given on the command line
  std::string plugin;                      // empty: the plug-in beside the tool
  std::optional<std::string> bundle;       // none: the sample application
  std::vector<std::string> keys;
  std::vector<LocalizedQuery> localized;
  std::vector<ResourceQuery> resources;
  std::vector<TypeQuery> resourcesOfType;
  std::optional<std::string> localization;
  // get, localized, resource: the key or resource name, taken whole (so it may
  // hold '@', '=' or '.'), and the parts given by their own options.
  std::optional<std::string> name;
  std::optional<std::string> table;   // localized --table
  std::optional<std::string> type;    // resource --type
  std::optional<std::string> subdir;  // resource --subdir
};

struct ParsedOptions {
  Options options;
  std::string error;  // a usage error, one line; empty when the line was sound
};

// `args` excludes the program name.
ParsedOptions ParseOptions(const std::vector<std::string> &args);

// "none" or a number as strtod reads it, the whole text ("2013.04", "nan",
// "inf"). A number too small or too large for a double is taken as strtod
// rounds it (1e-400 is 0, 1e999 is infinity), like every other number.
bool ParseHostVersion(const std::string &text, std::optional<double> &version);
LocalizedQuery ParseLocalizedQuery(const std::string &text);
ResourceQuery ParseResourceQuery(const std::string &text);
TypeQuery ParseTypeQuery(const std::string &text);

}  // namespace kqzhost

#endif
