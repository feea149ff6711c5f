// Every answer here comes from a registered member of the plug-in, called as
// host code calls it; CoreFoundation is used only to print what came back.
#include "inspect_command.h"

#include <hostsim/host.h>

#include <optional>
#include <vector>

#include "cf_render.h"
#include "exit_codes.h"
#include "json_writer.h"
#include "locate.h"
#include "plugin_host.h"
#include "string_argument.h"
#include "text_printer.h"

namespace kqzhost {
namespace {

// Loads the plug-in into a simulated host, makes a bundle and puts the queries to it, gathering
// the answers in one Value document that is printed as JSON or as aligned text. RunInspect sets
// the order: the plug-in before any call, the bundle before any query. Inspector makes the calls;
// one that fails after the bundle exists is reported, leaves a null or a gap in the document and
// sets failed_, so the run goes on and the exit code tells at the end. InspectText finds its
// blocks by member name, so those names must match the ones RunInspect sets.
enum class Answer { kObject, kInteger, kString };

// The method name doubles as the member name in the report, so changing it changes the output too.
// The answer kind tells which field of the call's result is read.
struct BundleQuery {
  const char *method;
  Answer answer;
};

// The bundle's own queries, in the order the report lists them.
constexpr BundleQuery kBundleQueries[] = {
    {"URL", Answer::kObject},
    {"Identifier", Answer::kObject},
    {"Version", Answer::kInteger},
    {"DevelopmentRegion", Answer::kObject},
    {"ResourceDirectory", Answer::kObject},
    {"PrivateFrameworksDirectory", Answer::kObject},
    {"SharedFrameworksDirectory", Answer::kObject},
    {"SupportFilesDirectory", Answer::kObject},
    {"BuiltInPlugInsDirectory", Answer::kObject},
    {"ExecutableFile", Answer::kObject},
    {"SharedSupportURL", Answer::kObject},
    {"PackageMacType", Answer::kString},
    {"PackageMacCreator", Answer::kString},
};

// The key constants the plug-in offers; read when no query is asked for.
constexpr const char *kStandardKeyMethods[] = {
    "kCFBundleInfoDictionaryVersionKey",
    "kCFBundleExecutableKey",
    "kCFBundleIdentifierKey",
    "kCFBundleVersionKey",
    "kCFBundleDevelopmentRegionKey",
    "kCFBundleNameKey",
    "kCFBundleDisplayNameKey",
};

using Texts = std::vector<std::optional<std::string>>;

// Keeps references to the host and the error stream, so both must outlive it. Nothing sets failed_
// back to false: one failed call marks the whole run.
class Inspector {
 public:
  Inspector(hostsim::Host &host, std::ostream &err) : host_(host), err_(err) {}

  bool failed() const { return failed_; }

  // A call that did not go through is reported and answers nil.
  bool Succeeded(const hostsim::CallResult &result, const std::string &what) {
    if (result.ok()) return true;
    std::string why = result.error;
    // When the call raised an exception, its class name takes the place of the general error text.
    if (result.exception) why = "raised " + result.exception->className;
    err_ << "call failed: " << what << ": " << why << '\n';
    failed_ = true;
    return false;
  }

  Value ObjectValue(const hostsim::Object &object) const { return RenderCFValue(host_.cfRef(object.get())); }

  Value Ask(const hostsim::Object &bundle, const BundleQuery &query) {
    hostsim::CallResult result = host_.callMethod(bundle, query.method);
    if (!Succeeded(result, query.method)) return Value::Null();
    // The kind has to match what the method returns, since the other fields of the result are not
    // looked at. An object or a string can be missing and then gives null; an integer has no such
    // form and is shown as it is.
    switch (query.answer) {
      case Answer::kObject:
        return result.object ? ObjectValue(result.object) : Value::Null();
      case Answer::kInteger:
        return Value::Integer(result.integer);
      case Answer::kString:
        return result.string ? Value::String(result.string.utf8()) : Value::Null();
    }
    return Value::Null();
  }

  // Text as a CFStringKQZ argument; a missing text is a nil of that class.
  hostsim::Arg StringArg(const std::optional<std::string> &text, std::vector<hostsim::Object> &keep) {
    if (!text) return hostsim::Arg::nil("CFStringKQZ");
    // The object is stored in the caller's vector, which lasts until the method call is over.
    keep.push_back(MakeStringArgument(host_, *text));
    // A text for which no object could be made is passed as nil, like a missing one.
    if (!keep.back()) return hostsim::Arg::nil("CFStringKQZ");
    return hostsim::Arg(keep.back());
  }

  // The label `what` appears in the failure message and has no part in the call. A nil result is
  // an answer and not a failure: it gives null and leaves failed_ alone.
  Value CallForObject(const hostsim::Object &bundle, const std::string &method,
                      std::vector<hostsim::Arg> args, const std::string &what) {
    hostsim::CallResult result = host_.callMethod(bundle, method, std::move(args));
    if (!Succeeded(result, what)) return Value::Null();
    return result.object ? ObjectValue(result.object) : Value::Null();
  }

  // Sets both members on every path, with null when the call failed or found nothing. InspectText
  // reads "value" without testing that it is there, so this has to stay so.
  Value TypedValue(const hostsim::Object &bundle, const hostsim::Object &key, const std::string &what) {
    Value entry = Value::Object();
    hostsim::CallResult result = host_.callMethod(bundle, "GetValueForInfoDictionaryKey", {key});
    const bool ok = Succeeded(result, "GetValueForInfoDictionaryKey " + what);
    const bool present = ok && result.object;
    entry.Set("class", present ? Value::String(host_.className(result.object.get())) : Value::Null());
    entry.Set("value", present ? ObjectValue(result.object) : Value::Null());
    return entry;
  }

  Value Values(const hostsim::Object &bundle, const Options &options) {
    Value values = Value::Object();
    for (const auto &key : options.keys) {
      hostsim::Object keyObject = MakeStringArgument(host_, key);
      values.Set(key, TypedValue(bundle, keyObject, key));
    }
    // Any kind of query turns the standard keys off, not just --key: with --resource alone
    // "values" stays empty, while --localization alone still lists them.
    if (!AsksAnything(options)) {
      for (const char *method : kStandardKeyMethods) {
        hostsim::CallResult key = host_.callShared("CFBundleKQZ", method);
        // A failed call has been reported by Succeeded at this point, while a nil key is passed
        // over without a message.
        if (!Succeeded(key, method) || !key.object) continue;
        // The entry is named by the text the constant holds, not by the method that returns it, so
        // it looks the same as one asked for with --key.
        const std::string name = UTF8Of(static_cast<CFStringRef>(host_.cfRef(key.object.get())));
        values.Set(name, TypedValue(bundle, key.object, name));
      }
    }
    return values;
  }

  // `method` with one CFStringKQZ argument per text, nil where a text is missing.
  Value CallWithStrings(const hostsim::Object &bundle, const std::string &method, const Texts &texts,
                        const std::string &label) {
    // Declared before args and so destroyed after it: the string objects are still there while the
    // arguments are in use.
    std::vector<hostsim::Object> keep;
    std::vector<hostsim::Arg> args;
    for (const auto &text : texts) args.push_back(StringArg(text, keep));
    return CallForObject(bundle, method, std::move(args), label);
  }

  Value Localized(const hostsim::Object &bundle, const Options &options) {
    Value localized = Value::Object();
    for (const auto &query : options.localized) {
      // Arguments go by position. "Greeting" gives one, "Greeting=Hi" two, and "Greeting@Menu"
      // three with nil in the middle.
      Texts texts = {query.key};
      // The form written picks the overload: key, key and value, or all three.
      if (query.value || query.table) texts.push_back(query.value);
      if (query.table) texts.push_back(query.table);
      localized.Set(query.label, CallWithStrings(bundle, "LocalizedString", texts, query.label));
    }
    return localized;
  }

  // The resource methods, or with --localization their variants, which take
  // the localization as their last argument.
  Value AskResource(const hostsim::Object &bundle, const Options &options, const char *method,
                    const char *localizedMethod, Texts texts, const std::string &label) {
    if (!options.localization) return CallWithStrings(bundle, method, texts, label);
    // texts was taken by value, so the addition does not reach the caller's list.
    texts.push_back(options.localization);
    return CallWithStrings(bundle, localizedMethod, texts, label);
  }

  // All three arguments are passed whatever the form of the query, with nil for a part not
  // written. This differs from Localized, where the number of arguments varies.
  Value Resources(const hostsim::Object &bundle, const Options &options) {
    Value resources = Value::Object();
    for (const auto &query : options.resources) {
      resources.Set(query.label, AskResource(bundle, options, "ResourceURL", "ResourceURLForLocalization",
                                             {query.name, query.type, query.subdir}, query.label));
    }
    return resources;
  }

  Value ResourcesOfType(const hostsim::Object &bundle, const Options &options) {
    Value ofType = Value::Object();
    for (const auto &query : options.resourcesOfType) {
      ofType.Set(query.label,
                 AskResource(bundle, options, "ResourceURLsOfType", "ResourceURLsOfTypeForLocalization",
                             {query.type, query.subdir}, query.label));
    }
    return ofType;
  }

  // --localization is not counted, because it changes how queries are answered and asks nothing
  // itself. A new kind of query has to be added here, or the standard keys would be listed beside
  // its answers.
  static bool AsksAnything(const Options &options) {
    return !options.keys.empty() || !options.localized.empty() || !options.resources.empty() ||
           !options.resourcesOfType.empty();
  }

 private:
  hostsim::Host &host_;
  std::ostream &err_;
  bool failed_ = false;
};

// A missing member and a null both read "nil". A string is given as its bare text, and other kinds
// go through TextOf.
std::string Plain(const Value *value) {
  if (value == nullptr || value->IsNull()) return "nil";
  return value->kind == Value::Kind::kString ? value->text : TextOf(*value);
}

// Leaves out the heading together with the rows when there is nothing to list. The test of the
// kind matters for the two info dictionaries, which are null when their call failed or returned
// nothing.
void AddBlock(TextReport &report, const Value &document, const char *member, const char *heading) {
  const Value *block = document.Find(member);
  if (block == nullptr || block->kind != Value::Kind::kObject || block->members.empty()) return;
  report.Heading(heading);
  for (const auto &entry : block->members) report.Row(entry.first, entry.second);
}

}  // namespace

std::string InspectText(const Value &document) {
  TextReport report;
  report.Row("host version", HostVersionText(document));
  if (const Value *plugin = document.Find("plugin")) report.Row("plug-in", Plain(plugin));
  if (const Value *path = document.Find("path")) report.Row("bundle path", Plain(path));
  AddBlock(report, document, "bundle", "bundle");
  // These entries are objects of a class and a value, so they get a loop of their own that puts
  // both on one row, the class first.
  if (const Value *values = document.Find("values"); values != nullptr && !values->members.empty()) {
    report.Heading("values");
    for (const auto &entry : values->members) {
      const Value *cls = entry.second.Find("class");
      report.Row(entry.first, Plain(cls) + "  " + TextOf(*entry.second.Find("value")));
    }
  }
  AddBlock(report, document, "localized", "localized");
  AddBlock(report, document, "resources", "resources");
  AddBlock(report, document, "resourcesOfType", "resources of type");
  AddBlock(report, document, "infoDictionary", "info dictionary");
  AddBlock(report, document, "localInfoDictionary", "local info dictionary");
  return report.Render();
}

int RunInspect(const Options &options, std::ostream &out, std::ostream &err) {
  // Comes before the inspector and the plug-in's objects and is therefore destroyed after them.
  hostsim::Host host(HostConfigFor(options));
  // LoadPlugin answers with a message when it fails and with nothing when the plug-in is loaded.
  if (auto error = LoadPlugin(host, options)) {
    err << *error << '\n';
    return kExitFailure;
  }
  const std::string path = options.bundle ? *options.bundle : DefaultSampleBundle();
  Inspector inspector(host, err);
  // A host's FolderItem holds a clean absolute path, whatever the user typed.
  const std::string absolute = AbsoluteFolderPath(path);
  hostsim::Object folder = host.newFolderItem(absolute);
  hostsim::CallResult created = host.callGlobal("CreateBundleKQZ", {folder});
  // Two outcomes are kept apart: a call that did not go through, which Succeeded reports, and one
  // that answers nil because the folder is no bundle. The second message shows the path as typed,
  // not the absolute one.
  if (!inspector.Succeeded(created, "CreateBundleKQZ")) return kExitFailure;
  if (!created.object) {
    err << "not a bundle: " << path << '\n';
    return kExitFailure;
  }
  // Refers into created, which must stay in scope as long as the bundle is queried.
  const hostsim::Object &bundle = created.object;

  Value document = Value::Object();
  SetHostVersion(document, options);
  document.Set("plugin", Value::String(PluginPathFor(options)));
  document.Set("path", Value::String(absolute));
  // Set returns the stored member, which is filled in place. The reference is last used before the
  // document gets its next member, so it does not matter whether adding one moves the others.
  Value &answers = document.Set("bundle", Value::Object());
  for (const auto &query : kBundleQueries) answers.Set(query.method, inspector.Ask(bundle, query));
  document.Set("values", inspector.Values(bundle, options));
  document.Set("localized", inspector.Localized(bundle, options));
  document.Set("resources", inspector.Resources(bundle, options));
  document.Set("resourcesOfType", inspector.ResourcesOfType(bundle, options));
  // Appears in the JSON form alone, as InspectText has no row for it.
  if (options.localization) document.Set("localization", Value::String(*options.localization));
  document.Set("infoDictionary",
               inspector.CallForObject(bundle, "GetInfoDictionary", {}, "GetInfoDictionary"));
  document.Set("localInfoDictionary",
               inspector.CallForObject(bundle, "GetLocalInfoDictionary", {}, "GetLocalInfoDictionary"));

  // The report is written even when some calls failed, with null in place of their answers; the
  // exit code below then tells that it is incomplete.
  out << (options.json ? WriteJson(document) : InspectText(document));
  return inspector.failed() ? kExitFailure : kExitOk;
}

}  // namespace kqzhost
