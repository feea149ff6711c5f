// Parsing of the kqz-host command line, table-driven over the option names.
#include "options.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace kqzhost {
namespace {

// The commands an option belongs to, as bits.
using Scope = unsigned;
// Parses the arguments into an Options in one pass from left to right. An option is looked up in
// kOptionRules and its apply function stores the value; any other argument goes to TakePositional,
// which fills the command, the bundle and the name in that order. An option may stand before the
// command, so its scope bits are checked only after the pass. Errors travel as text, empty meaning
// success, and the first one ends the parsing.
constexpr Scope kInterfaceOnly = 1u << 0;
constexpr Scope kInspectOnly = 1u << 1;
constexpr Scope kGetOnly = 1u << 2;
constexpr Scope kLocalizedOnly = 1u << 3;
constexpr Scope kResourceOnly = 1u << 4;
// All bits set, so such an option also fits a command whose bit is added later.
constexpr Scope kAny = ~0u;
constexpr Scope kReports = kInterfaceOnly | kInspectOnly;

using Apply = std::string (*)(Options &options, const std::string &value);

// One row of the option table. When takesValue is false, apply receives an empty string and the
// next argument is left alone.
struct OptionRule {
  const char *name;
  bool takesValue;
  Scope scope;
  Apply apply;  // returns a usage error, or an empty string
};

std::string SetHelp(Options &o, const std::string &) {
  o.help = true;
  return {};
}
std::string SetVersion(Options &o, const std::string &) {
  o.version = true;
  return {};
}
std::string SetJson(Options &o, const std::string &) {
  o.json = true;
  return {};
}
std::string SetMarkdown(Options &o, const std::string &) {
  o.markdown = true;
  return {};
}
std::string SetDebug(Options &o, const std::string &) {
  o.debug = true;
  return {};
}
std::string SetPlugin(Options &o, const std::string &v) {
  o.plugin = v;
  return {};
}
// Keeps the text as typed beside the parsed number, and only when parsing succeeded; a bad version
// leaves both as they were.
std::string SetHostVersion(Options &o, const std::string &v) {
  if (ParseHostVersion(v, o.hostVersion)) {
    o.hostVersionText = v;
    return {};
  }
  return "bad host version: " + v;
}
// Repeated options of the Add functions pile up in the order given, while the plain Set functions
// overwrite, so there the last one wins.
std::string AddKey(Options &o, const std::string &v) {
  o.keys.push_back(v);
  return {};
}
std::string AddLocalized(Options &o, const std::string &v) {
  o.localized.push_back(ParseLocalizedQuery(v));
  return {};
}
std::string AddResource(Options &o, const std::string &v) {
  o.resources.push_back(ParseResourceQuery(v));
  return {};
}
std::string AddResourcesOfType(Options &o, const std::string &v) {
  o.resourcesOfType.push_back(ParseTypeQuery(v));
  return {};
}
std::string SetLocalization(Options &o, const std::string &v) {
  o.localization = v;
  return {};
}
std::string SetTable(Options &o, const std::string &v) {
  o.table = v;
  return {};
}
std::string SetType(Options &o, const std::string &v) {
  o.type = v;
  return {};
}
std::string SetSubdir(Options &o, const std::string &v) {
  o.subdir = v;
  return {};
}

// Names are compared whole, so abbreviations are not accepted and "-h" needs its own row. A new
// option needs a row here with the bits of the commands that accept it.
const OptionRule kOptionRules[] = {
    {"--help", false, kAny, SetHelp},
    {"-h", false, kAny, SetHelp},
    {"--version", false, kAny, SetVersion},
    {"--json", false, kReports, SetJson},
    {"--markdown", false, kInterfaceOnly, SetMarkdown},
    {"--debug", false, kAny, SetDebug},
    {"--plugin", true, kAny, SetPlugin},
    {"--host-version", true, kAny, SetHostVersion},
    {"--key", true, kInspectOnly, AddKey},
    {"--localized", true, kInspectOnly, AddLocalized},
    {"--resource", true, kInspectOnly, AddResource},
    {"--resources-of-type", true, kInspectOnly, AddResourcesOfType},
    {"--localization", true, kInspectOnly | kLocalizedOnly | kResourceOnly, SetLocalization},
    {"--table", true, kLocalizedOnly, SetTable},
    {"--type", true, kResourceOnly, SetType},
    {"--subdir", true, kResourceOnly, SetSubdir},
};

struct CommandName {
  const char *name;
  Command command;
  Scope bit;
  const char *positional;  // what its positional arguments are, for the error line
};
// The row order is also the order in which error messages list the commands.
constexpr CommandName kCommands[] = {
    {"interface", Command::kInterface, kInterfaceOnly, ""},
    {"inspect", Command::kInspect, kInspectOnly, "[BUNDLE]"},
    {"get", Command::kGet, kGetOnly, "BUNDLE KEY"},
    {"localized", Command::kLocalized, kLocalizedOnly, "BUNDLE KEY"},
    {"resource", Command::kResource, kResourceOnly, "BUNDLE NAME"},
};

// The fallback to the first row keeps the returned reference valid for kNone, which ParseOptions
// rules out before calling this.
const CommandName &CommandOf(Command command) {
  for (const auto &c : kCommands) {
    if (c.command == command) return c;
  }
  return kCommands[0];
}

// True for the commands that require both a bundle and a name; inspect takes a bundle but can run
// without one.
bool TakesNameToo(Command command) {
  return command == Command::kGet || command == Command::kLocalized || command == Command::kResource;
}

// "inspect", "inspect or localized", "inspect, localized or resource".
std::string CommandsIn(Scope scope) {
  std::vector<const char *> names;
  for (const auto &c : kCommands) {
    if ((scope & c.bit) != 0) names.push_back(c.name);
  }
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

const OptionRule *FindRule(const std::string &name) {
  for (const auto &rule : kOptionRules) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

// Makes an empty part count as absent, so "KEY@" names no table, just like "KEY".
std::optional<std::string> NonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Splits "BODY@TAIL" at the last '@'; no '@' leaves the tail empty.
void SplitAtLast(const std::string &text, char mark, std::string &body, std::optional<std::string> &tail) {
  // Searching from the end lets the body hold the mark: "a@b@c" gives "a@b" and "c". A body with
  // its own mark and no tail is written with one more at the end, as "a@b@".
  const auto at = text.rfind(mark);
  if (at == std::string::npos) {
    body = text;
    tail.reset();
    return;
  }
  body = text.substr(0, at);
  tail = NonEmpty(text.substr(at + 1));
}

// Places a positional argument: first the command, then inspect's bundle.
std::string TakePositional(Options &options, const std::string &arg) {
  if (options.command == Command::kNone) {
    for (const auto &command : kCommands) {
      if (arg == command.name) {
        options.command = command.command;
        return {};
      }
    }
    return "unknown command: " + arg;
  }
  // The interface command takes no positional arguments, so anything after it falls through to the
  // error.
  const bool takesBundle = options.command == Command::kInspect || TakesNameToo(options.command);
  if (takesBundle && !options.bundle) {
    options.bundle = arg;
    return {};
  }
  if (TakesNameToo(options.command) && !options.name) {
    options.name = arg;
    return {};
  }
  return "unexpected argument: " + arg;
}

}  // namespace

// Accepts "none", which clears the version, or a number that spans the whole text. On failure the
// caller's version is left untouched.
bool ParseHostVersion(const std::string &text, std::optional<double> &version) {
  if (text == "none") {
    version.reset();
    return true;
  }
  // strtod skips leading white space by itself, so text that starts with a space, tab or newline
  // is refused beforehand.
  if (text.empty() || std::strchr(" \t\n", text[0]) != nullptr) return false;
  char *end = nullptr;
  // ERANGE only says the number was rounded to 0, a subnormal or infinity:
  // still the number the host reports.
  const double number = std::strtod(text.c_str(), &end);
  // For "12x" strtod stops at the "x", and with no number at all it stays at the start; either way
  // the end does not match.
  if (end != text.c_str() + text.size()) return false;
  version = number;
  return true;
}

// "Greeting=Hello@Menu" gives key "Greeting", value "Hello" and table "Menu". The table is cut off
// first, so an "@" inside the value counts as the mark. The first "=" splits the rest: "a=b=c" has
// the value "b=c", and "a=" sets an empty value rather than none.
LocalizedQuery ParseLocalizedQuery(const std::string &text) {
  LocalizedQuery query;
  query.label = text;
  std::string body;
  SplitAtLast(text, '@', body, query.table);
  const auto equals = body.find('=');
  query.key = body.substr(0, equals);
  if (equals != std::string::npos) query.value = body.substr(equals + 1);
  return query;
}

// "icon.tar.gz@Images" gives name "icon.tar", type "gz" and subdirectory "Images". A trailing dot
// is dropped and leaves the type unset.
ResourceQuery ParseResourceQuery(const std::string &text) {
  ResourceQuery query;
  query.label = text;
  std::string body;
  SplitAtLast(text, '@', body, query.subdir);
  const auto dot = body.rfind('.');
  // A leading dot belongs to the name (".hidden" has no type).
  if (dot == std::string::npos || dot == 0) {
    query.name = body;
    return query;
  }
  query.name = body.substr(0, dot);
  query.type = NonEmpty(body.substr(dot + 1));
  return query;
}

// Either side may be missing: "png" has no subdirectory, and "@Images" has a subdirectory but no
// type.
TypeQuery ParseTypeQuery(const std::string &text) {
  TypeQuery query;
  query.label = text;
  std::string body;
  SplitAtLast(text, '@', body, query.subdir);
  query.type = NonEmpty(body);
  return query;
}

ParsedOptions ParseOptions(const std::vector<std::string> &args) {
  ParsedOptions parsed;
  Options &options = parsed.options;
  // Each option given, with the commands it belongs to, checked once the command is known.
  std::vector<std::pair<std::string, Scope>> given;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    // An empty argument and a lone "-" are positional, as is everything after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.error = TakePositional(options, arg);
      if (!parsed.error.empty()) return parsed;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Only the first "=" separates, so "--key=a=b" passes "a=b", and "--key=" passes an empty
    // value.
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRule *rule = FindRule(name);
    if (rule == nullptr) {
      parsed.error = "unknown option: " + name;
      return parsed;
    }
    std::string value;
    if (!rule->takesValue && equals != std::string::npos) {
      parsed.error = "option " + name + " takes no value";
      return parsed;
    }
    if (rule->takesValue && equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (rule->takesValue) {
      if (i + 1 >= args.size()) {
        parsed.error = "option " + name + " needs a value";
        return parsed;
      }
      // The next argument is taken whatever it looks like: "--key --json" asks for the key
      // "--json".
      value = args[++i];
    }
    parsed.error = rule->apply(options, value);
    if (!parsed.error.empty()) return parsed;
    // Help and version stop the parsing here, so they need no command and later arguments are not
    // looked at; an error in an earlier argument still comes first.
    if (options.help || options.version) return parsed;
    given.emplace_back(name, rule->scope);
  }
  if (options.command == Command::kNone) {
    parsed.error = "no command given (" + CommandsIn(kAny) + ")";
    return parsed;
  }
  const CommandName &command = CommandOf(options.command);
  for (const auto &option : given) {
    // For example, --localization has bits 1, 3 and 4, which make 26, and get has 4. Their AND is
    // 0, so the error names "inspect, localized or resource".
    if ((option.second & command.bit) == 0) {
      parsed.error = "option " + option.first + " is valid only with " + CommandsIn(option.second);
      return parsed;
    }
  }
  // The name is filled only after the bundle, so this one test catches either being absent.
  if (TakesNameToo(options.command) && !options.name) {
    parsed.error = std::string(command.name) + " needs " + command.positional;
  } else if (options.json && options.markdown) {
    parsed.error = "options --json and --markdown exclude each other";
  }
  return parsed;
}

}  // namespace kqzhost
