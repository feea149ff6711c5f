// Builds the registration report from what the simulated host received.
#include "interface_command.h"

#include <cstdio>

#include "exit_codes.h"
#include "json_writer.h"
#include "plugin_host.h"
#include "reference_command.h"
#include "text_printer.h"

namespace kqzhost {
namespace {

// Turns what the plug-in registered with the simulated host into a Value tree, then prints that
// tree as JSON or as aligned lines. RunInterface loads the plug-in first, InterfaceDocument then
// builds the tree through the helpers ending in Of, and InterfaceText reads it back by member
// name. The member names are therefore a contract between the two halves: a name changed in a
// builder must change in the row and heading code too. A null declaration, attribute name or
// attribute value stays null in the tree, so it is distinct from empty text.
Value NullableText(const std::string &text, bool isNull) {
  return isNull ? Value::Null() : Value::String(text);
}

Value AttributesOf(const std::vector<hostsim::AttributeCopy> &attributes) {
  Value list = Value::Array();
  for (const auto &attribute : attributes) {
    Value entry = Value::Object();
    entry.Set("name", NullableText(attribute.name, attribute.nameIsNull));
    entry.Set("value", NullableText(attribute.value, attribute.valueIsNull));
    list.Add(std::move(entry));
  }
  return list;
}

// Declaration and flags are set for each method; attributes and the parse error are added only
// when there are some. A method whose declaration did not parse is still listed, with the parser's
// message under "rejected".
Value MethodOf(const hostsim::MethodCopy &method) {
  Value entry = Value::Object();
  entry.Set("declaration", NullableText(method.declaration, method.declarationIsNull));
  entry.Set("flags", Value::Integer(method.flags));
  if (!method.attributes.empty()) entry.Set("attributes", AttributesOf(method.attributes));
  if (!method.parsed.ok) entry.Set("rejected", Value::String(method.parsed.error));
  return entry;
}

Value MethodsOf(const std::vector<hostsim::MethodCopy> &methods) {
  Value list = Value::Array();
  for (const auto &method : methods) list.Add(MethodOf(method));
  return list;
}

// Sets "attributes" even when the list is empty, unlike MethodOf; AddPropertyRows depends on that.
Value PropertiesOf(const std::vector<hostsim::PropertyCopy> &properties) {
  Value list = Value::Array();
  for (const auto &property : properties) {
    Value entry = Value::Object();
    entry.Set("name", Value::String(property.name));
    entry.Set("type", Value::String(property.type));
    entry.Set("flags", Value::Integer(property.flags));
    entry.Set("attributes", AttributesOf(property.attributes));
    list.Add(std::move(entry));
  }
  return list;
}

Value ModuleOf(const hostsim::ModuleCopy &module) {
  Value entry = Value::Object();
  entry.Set("kind", Value::String("module"));
  entry.Set("name", Value::String(module.name));
  entry.Set("version", Value::Integer(module.version));
  entry.Set("flags", Value::Integer(module.flags));
  entry.Set("methods", MethodsOf(module.methods));
  entry.Set("properties", PropertiesOf(module.properties));
  return entry;
}

// Serves classes and class extensions. An extension has no superclass or instance size member, and
// HeadingOf goes by their absence. Empty shared methods are left out for an extension but kept as
// an empty list for a class.
Value ClassOf(const hostsim::ClassCopy &cls) {
  Value entry = Value::Object();
  entry.Set("kind", Value::String(cls.extension ? "classExtension" : "class"));
  entry.Set("name", Value::String(cls.name));
  // An empty superclass name becomes null, which the text report shows as "nil".
  if (!cls.extension) entry.Set("superclass", NullableText(cls.superName, cls.superName.empty()));
  entry.Set("version", Value::Integer(cls.version));
  entry.Set("flags", Value::Integer(cls.flags));
  if (!cls.extension) entry.Set("instanceSize", Value::Integer(cls.dataSize));
  entry.Set("methods", MethodsOf(cls.methods));
  if (!cls.extension || !cls.sharedMethods.empty()) entry.Set("sharedMethods", MethodsOf(cls.sharedMethods));
  if (!cls.properties.empty()) entry.Set("properties", PropertiesOf(cls.properties));
  if (!cls.sharedProperties.empty()) entry.Set("sharedProperties", PropertiesOf(cls.sharedProperties));
  return entry;
}

// Puts "kind" first, then moves over what MethodOf built, so a global method has the same members
// as one inside a class.
Value GlobalMethodOf(const hostsim::MethodCopy &method) {
  Value entry = Value::Object();
  entry.Set("kind", Value::String("method"));
  // The loop binds to a data member of the temporary, which keeps the whole temporary alive until
  // the loop ends. An accessor function returning a reference would not extend it that way before
  // C++23.
  for (auto &member : MethodOf(method).members) entry.Set(member.first, std::move(member.second));
  return entry;
}

// A missing member gives empty text here but "nil" in Plain. Strings also differ: this one passes
// them through TextOf, while Plain returns their raw text.
std::string Text(const Value *value) { return value == nullptr ? std::string() : TextOf(*value); }

// A flags word in hex, as the plug-in's own tables write it: 0x26.
std::string FlagsText(const Value *value) {
  if (value == nullptr || value->kind != Value::Kind::kInteger) return Text(value);
  // A 64-bit number needs at most 16 hex digits, so with "0x" and the terminating zero the text
  // takes 19 bytes.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value->integer));
  return buffer;
}

std::string Plain(const Value *value) {
  if (value == nullptr || value->IsNull()) return "nil";
  return value->kind == Value::Kind::kString ? value->text : TextOf(*value);
}

// Adds one row per method, such as "method 0x26" beside its declaration for flags of 38. The
// builders omit some lists, so an absent one adds no rows.
void AddMemberRows(TextReport &report, const Value &registration, const char *listName, const char *label) {
  const Value *list = registration.Find(listName);
  if (list == nullptr) return;
  for (const auto &method : list->items) {
    report.Row(std::string(label) + " " + FlagsText(method.Find("flags")), Plain(method.Find("declaration")));
  }
}

// The answer reads like "size as Integer  key=value", with two spaces before each attribute.
void AddPropertyRows(TextReport &report, const Value &registration, const char *listName, const char *label) {
  const Value *list = registration.Find(listName);
  if (list == nullptr) return;
  for (const auto &property : list->items) {
    std::string answer = Plain(property.Find("name")) + " as " + Plain(property.Find("type"));
    // Dereferenced without a check because PropertiesOf sets this member for each property, empty
    // or not.
    for (const auto &attribute : property.Find("attributes")->items) {
      answer += "  " + Plain(attribute.Find("name")) + "=" + Text(attribute.Find("value"));
    }
    report.Row(std::string(label) + " " + FlagsText(property.Find("flags")), answer);
  }
}

// Builds the heading from the members that are present: a module or an extension has neither
// superclass nor instance size, so those parts drop out. The bracket opened before the version is
// closed on return.
std::string HeadingOf(const Value &registration) {
  const std::string kind = Plain(registration.Find("kind"));
  std::string heading = kind + " " + Plain(registration.Find("name"));
  if (const Value *super = registration.Find("superclass")) heading += " : " + Plain(super);
  heading +=
      "  (version " + Text(registration.Find("version")) + ", flags " + FlagsText(registration.Find("flags"));
  if (const Value *size = registration.Find("instanceSize")) heading += ", instance size " + Text(size);
  return heading + ")";
}

// The switch as host code reads it through the first module's "Debugging"
// property; null on hosts that register no module.
Value DebuggingSwitch(hostsim::Host &host) {
  for (const auto &registration : host.registrations()) {
    if (registration.kind != hostsim::RegistrationKind::Module) continue;
    for (const auto &property : registration.module.properties) {
      // A module without this property is passed over and the search goes on, so the first module
      // that has it gives the answer.
      if (property.name != "Debugging") continue;
      // Asks the host for the current value, since the registration record holds only the
      // property's name, type, flags and attributes. A failed read ends the search with null, and
      // any nonzero integer counts as on.
      const hostsim::CallResult read = host.getProperty(registration.module.name, property.name);
      return read.ok() ? Value::Bool(read.integer != 0) : Value::Null();
    }
  }
  return Value::Null();
}

}  // namespace

Value InterfaceDocument(const Value &hostVersion, std::optional<int32_t> pluginVersion,
                        const std::vector<hostsim::Registration> &registrations,
                        const std::vector<std::string> &registrationErrors) {
  Value document = Value::Object();
  document.Set("hostVersion", hostVersion);
  document.Set("pluginVersion", pluginVersion ? Value::Integer(*pluginVersion) : Value::Null());
  // Set returns a reference to the stored member, so the loop fills the document in place. Finish
  // with the reference before the next Set on the document, which adds a member and may move the
  // earlier ones.
  Value &list = document.Set("registrations", Value::Array());
  for (const auto &registration : registrations) {
    switch (registration.kind) {
      case hostsim::RegistrationKind::PluginVersion:
        break;  // reported as pluginVersion
      case hostsim::RegistrationKind::Class:
      case hostsim::RegistrationKind::ClassExtension:
        list.Add(ClassOf(registration.cls));
        break;
      case hostsim::RegistrationKind::Module:
        list.Add(ModuleOf(registration.module));
        break;
      case hostsim::RegistrationKind::Method:
        list.Add(GlobalMethodOf(registration.method));
        break;
    }
  }
  Value &errors = document.Set("registrationErrors", Value::Array());
  for (const auto &error : registrationErrors) errors.Add(Value::String(error));
  return document;
}

// Needs "registrations" to be present, but "plugin" and "debugging" are optional: RunInterface
// adds them after InterfaceDocument returns, and a document without them simply lacks those rows.
std::string InterfaceText(const Value &document) {
  TextReport report;
  report.Row("host version", HostVersionText(document));
  if (const Value *plugin = document.Find("plugin")) report.Row("plug-in", Plain(plugin));
  report.Row("plugin version", Plain(document.Find("pluginVersion")));
  if (const Value *debugging = document.Find("debugging")) report.Row("debugging", Plain(debugging));
  // Consecutive global methods share one heading. Registration order is kept, so method, method,
  // class, method prints "global methods" twice, once before the class and once after it.
  bool inGlobalMethods = false;
  for (const auto &registration : document.Find("registrations")->items) {
    if (Plain(registration.Find("kind")) == "method") {
      if (!inGlobalMethods) report.Heading("global methods");
      inGlobalMethods = true;
      report.Row("method " + FlagsText(registration.Find("flags")), Plain(registration.Find("declaration")));
      continue;
    }
    inGlobalMethods = false;
    report.Heading(HeadingOf(registration));
    AddMemberRows(report, registration, "methods", "method");
    AddMemberRows(report, registration, "sharedMethods", "shared");
    AddPropertyRows(report, registration, "properties", "property");
    AddPropertyRows(report, registration, "sharedProperties", "shared property");
  }
  const Value *errors = document.Find("registrationErrors");
  if (errors != nullptr && !errors->items.empty()) {
    report.Heading("registration errors");
    for (const auto &error : errors->items) report.Row("error", Plain(&error));
  }
  return report.Render();
}

int RunInterface(const Options &options, std::ostream &out, std::ostream &err) {
  // The reference output is handed over before a host is made here, so the plug-in is not loaded
  // by this function in that case.
  if (options.markdown) return RunReference(options, out, err);
  hostsim::Host host(HostConfigFor(options));
  // On failure the message goes to err and nothing has been written to out.
  if (auto error = LoadPlugin(host, options)) {
    err << *error << '\n';
    return kExitFailure;
  }
  Value document = InterfaceDocument(HostVersionValue(options), host.pluginVersion(), host.registrations(),
                                     host.registrationErrors());
  SetHostVersion(document, options);
  document.Set("plugin", Value::String(PluginPathFor(options)));
  // Reads through the live host, so this must come after loading and while the host is still in
  // scope.
  document.Set("debugging", DebuggingSwitch(host));
  out << (options.json ? WriteJson(document) : InterfaceText(document));
  return kExitOk;
}

}  // namespace kqzhost
