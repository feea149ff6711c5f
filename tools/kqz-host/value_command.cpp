// The value-only commands: each makes the bundle through the plug-in, asks one
// registered member, and prints its answer alone, or fails with exit 1 when
// there is none.
#include "value_command.h"

#include <hostsim/host.h>

#include <optional>
#include <vector>

#include "cf_render.h"
#include "exit_codes.h"
#include "json_writer.h"
#include "locate.h"
#include "plugin_host.h"
#include "string_argument.h"

namespace kqzhost {
namespace {

// Two values no table holds under a key it has: a key the table lacks comes
// back as each of them in turn, a key it has as the same text twice.
constexpr const char kAbsentA[] = "\x01kqz-host: no such key (A)\x01";
constexpr const char kAbsentB[] = "\x01kqz-host: no such key (B)\x01";

class OneQuery {
 public:
  OneQuery(hostsim::Host &host, std::ostream &err) : host_(host), err_(err) {}

  // Nil text gives a nil CFStringKQZ argument.
  hostsim::Arg StringArg(const std::optional<std::string> &text) {
    if (!text) return hostsim::Arg::nil("CFStringKQZ");
    keep_.push_back(MakeStringArgument(host_, *text));
    if (!keep_.back()) return hostsim::Arg::nil("CFStringKQZ");
    return hostsim::Arg(keep_.back());
  }

  // The answer as a value; nullopt when the call itself failed (reported).
  std::optional<Value> Call(const hostsim::Object &bundle, const std::string &method,
                            std::vector<hostsim::Arg> args) {
    hostsim::CallResult result = host_.callMethod(bundle, method, std::move(args));
    if (!result.ok()) {
      err_ << "call failed: " << method << ": "
           << (result.exception ? "raised " + result.exception->className : result.error) << '\n';
      return std::nullopt;
    }
    return result.object ? RenderCFValue(host_.cfRef(result.object.get())) : Value::Null();
  }

 private:
  hostsim::Host &host_;
  std::ostream &err_;
  std::vector<hostsim::Object> keep_;
};

std::optional<Value> AskGet(OneQuery &q, const hostsim::Object &bundle, const Options &o) {
  return q.Call(bundle, "GetValueForInfoDictionaryKey", {q.StringArg(o.name)});
}

std::optional<Value> AskLocalized(OneQuery &q, const hostsim::Object &bundle, const Options &o) {
  auto first =
      q.Call(bundle, "LocalizedString", {q.StringArg(o.name), q.StringArg(kAbsentA), q.StringArg(o.table)});
  if (!first) return first;
  auto second =
      q.Call(bundle, "LocalizedString", {q.StringArg(o.name), q.StringArg(kAbsentB), q.StringArg(o.table)});
  if (!second) return second;
  const bool absent = first->kind == Value::Kind::kString && first->text == kAbsentA &&
                      second->kind == Value::Kind::kString && second->text == kAbsentB;
  return absent ? Value::Null() : *first;
}

std::optional<Value> AskResource(OneQuery &q, const hostsim::Object &bundle, const Options &o) {
  // An empty --type or --subdir is passed as given; one left out is nil.
  std::vector<hostsim::Arg> args = {q.StringArg(o.name), q.StringArg(o.type), q.StringArg(o.subdir)};
  if (!o.localization) return q.Call(bundle, "ResourceURL", std::move(args));
  args.push_back(q.StringArg(o.localization));
  return q.Call(bundle, "ResourceURLForLocalization", std::move(args));
}

struct ValueCommand {
  Command command;
  std::optional<Value> (*ask)(OneQuery &, const hostsim::Object &, const Options &);
  const char *missing;  // the message when there is no answer, before the name
};

constexpr ValueCommand kValueCommands[] = {
    {Command::kGet, AskGet, "no value for key: "},
    {Command::kLocalized, AskLocalized, "no localized string for key: "},
    {Command::kResource, AskResource, "no resource: "},
};

}  // namespace

std::string RawText(const Value &value) {
  if (value.kind == Value::Kind::kString) return value.text + '\n';
  return WriteJsonLine(value) + '\n';
}

int RunValueCommand(const Options &options, std::ostream &out, std::ostream &err) {
  const ValueCommand *command = nullptr;
  for (const auto &c : kValueCommands) {
    if (c.command == options.command) command = &c;
  }
  if (command == nullptr || !options.bundle || !options.name) return kExitUsage;
  hostsim::Host host(HostConfigFor(options));
  if (auto error = LoadPlugin(host, options)) {
    err << *error << '\n';
    return kExitFailure;
  }
  hostsim::Object folder = host.newFolderItem(AbsoluteFolderPath(*options.bundle));
  hostsim::CallResult created = host.callGlobal("CreateBundleKQZ", {folder});
  if (!created.ok() || !created.object) {
    err << "not a bundle: " << *options.bundle << '\n';
    return kExitFailure;
  }
  OneQuery query(host, err);
  const std::optional<Value> answer = command->ask(query, created.object, options);
  if (!answer) return kExitFailure;
  if (answer->IsNull()) {
    err << command->missing << *options.name << '\n';
    return kExitFailure;
  }
  out << RawText(*answer);
  return kExitOk;
}

}  // namespace kqzhost
