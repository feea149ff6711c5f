// Service helpers of the probe plug-in.
#include "probe_services.h"

namespace probe {

REALResolver gResolver = nullptr;

std::string TextOf(REALstring s) {
  auto cString = Service<StringGetCStringProc>("StringGetCString");
  auto load = Service<REALLoadGlobalMethodProc>("REALLoadGlobalMethod");
  // LenB is not a service of its own: it is looked up by its declaration through
  // REALLoadGlobalMethod.
  auto lenB = load ? reinterpret_cast<LenBProc>(load(nullptr, "LenB( s as string ) as integer")) : nullptr;
  if (!s || !cString || !lenB) return {};
  const char *bytes = cString(s);
  int64_t count = lenB(s);
  // The explicit count keeps zero bytes inside the text. A null pointer or a count of zero or less
  // gives an empty string.
  return bytes && count > 0 ? std::string(bytes, static_cast<size_t>(count)) : std::string();
}

REALstring BuildText(const std::string &text) {
  auto build = Service<REALBuildStringWithEncodingProc>("REALBuildStringWithEncoding");
  // Passes the length in bytes, so the text needs no terminator.
  return build ? build(text.data(), static_cast<int32_t>(text.size()), 0x08000100) : nullptr;
}

REALobject NewInstance(const char *className) {
  auto make = Service<PluginNewInstanceProc>("PluginNewInstance");
  return make ? make(className) : nullptr;
}

void UnlockObject(REALobject object) {
  if (auto unlock = Service<REALUnlockObjectProc>("REALUnlockObject")) unlock(object);
}

}  // namespace probe
