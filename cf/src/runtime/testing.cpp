// Test seams of the runtime: an instance of the root type, one extra
// registered type with an instance, and the live-object count.
#include <CFStandIn/Testing.h>

#include "runtime/runtime.h"

namespace cfstandin {
namespace {

constexpr CFTypeID kRootTypeID = 1;

// No framework type uses these: they exist so that callers' type dispatch can
// be driven to its "root type" and "unknown type" branches.
class SeamObject final : public Object {
 public:
  explicit SeamObject(CFTypeID typeID) : Object(typeID) {}
};

CFTypeID ExtraTypeID() {
  static const CFTypeID id = RegisterType("CFStandInExtraType");
  return id;
}

}  // namespace
}  // namespace cfstandin

extern "C" {

CFTypeRef CFStandInCreateRootTypeInstance(void) {
  return cfstandin::ToRef(new cfstandin::SeamObject(cfstandin::kRootTypeID));
}

CFTypeID CFStandInExtraTypeID(void) { return cfstandin::ExtraTypeID(); }

CFTypeRef CFStandInCreateExtraTypeInstance(void) {
  return cfstandin::ToRef(new cfstandin::SeamObject(cfstandin::ExtraTypeID()));
}

long CFStandInLiveObjectCount(void) { return cfstandin::LiveObjectCount(); }

}  // extern "C"
