// Host code's holds on objects and strings, arguments, and log text.
#include <cstdio>

#include "core.h"

namespace hostsim {

// Connects host code to the core's objects and strings, builds call arguments and renders service
// calls as log text. A String does not assume its core still exists: each read asks lockCore
// first, then the string table, and gives empty bytes or encoding 0 if either has nothing.
void Object::Drop(detail::Core &core, REALobject handle) {
  detail::Enter enter(&core);
  core.ReleaseByHostCode(handle);
}

void String::Drop(detail::Core &core, REALstring handle) {
  core.UnlockString(handle, true, "host code release");
}

std::string String::bytes() const {
  auto core = lockCore();
  detail::HostString *hs = core ? core->strings.Find(get()) : nullptr;
  return hs ? hs->bytes() : std::string();
}

uint32_t String::encoding() const {
  auto core = lockCore();
  detail::HostString *hs = core ? core->strings.Find(get()) : nullptr;
  return hs ? hs->encoding.load() : 0;
}

std::string String::utf8() const {
  std::string raw = bytes();
  // If the conversion fails, the raw bytes come back unconverted.
  return detail::ConvertBytes(raw, encoding(), encoding::kUTF8).value_or(raw);
}

Arg Arg::nil(std::string className) {
  Arg a;
  a.nilClass_ = std::move(className);
  return a;
}

Arg Arg::object(REALobject o) {
  Arg a;
  // A null object becomes a nil argument, here without a class name.
  a.kind_ = o ? Kind::Object : Kind::Nil;
  a.object_ = o;
  return a;
}

Arg Arg::string(REALstring s) {
  Arg a;
  a.kind_ = Kind::String;
  a.string_ = s;
  return a;
}

Arg Arg::integer(int64_t v) {
  Arg a;
  a.kind_ = Kind::Integer;
  a.integer_ = v;
  return a;
}

Arg Arg::boolean(bool v) {
  Arg a;
  a.kind_ = Kind::Boolean;
  // Booleans share integer_ with integers, as 1 or 0.
  a.integer_ = v ? 1 : 0;
  return a;
}

std::string ServiceCall::describe() const {
  std::string out = service + "(";
  std::string sep;
  auto add = [&](const std::string &part) {
    out += sep + part;
    sep = ", ";
  };
  char buffer[64];
  // Empty, null and zero fields are left out, so a call whose number really was 0 prints no
  // number.
  if (!text.empty()) add("\"" + text + "\"");
  if (object) {
    std::snprintf(buffer, sizeof buffer, "object %p", static_cast<void *>(object));
    add(buffer);
  }
  if (string) {
    std::snprintf(buffer, sizeof buffer, "string %p", static_cast<void *>(string));
    add(buffer);
  }
  if (encoding) {
    std::snprintf(buffer, sizeof buffer, "encoding 0x%X", encoding);
    add(buffer);
  }
  if (number) add(std::to_string(number));
  // A false flag looks like an unset one, so it is printed just for this service.
  if (service == "REALGetStringCFString") add(flag ? "true" : "false");
  return out + ")";
}

}  // namespace hostsim
