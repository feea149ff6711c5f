// Reading and making wrapped CoreFoundation objects.
#include "bundle/cf_object.h"

#include "frame/accessors.h"
#include "frame/held.h"

namespace {

CFObjectData *DataOf(REALobject object) noexcept {
  return reinterpret_cast<CFObjectData *>(reinterpret_cast<char *>(object) + kCFObjectDataOffset);
}

}  // namespace

REALobject NewCFObjectWrapper(const char *className, CFTypeRef cf) {
  FreshInstance object(REALnewInstance(className));
  if (!object) object.reset(REALnewInstance("CFObjectKQZ"));
  if (!object) return nullptr;
  CFObjectData *data = DataOf(object.get());
  // Not one of ours: the holder gives the plug-in's lock back to the host.
  if (data->tag != kCFObjectTag) return nullptr;
  data->tag = kCFObjectTag;
  data->ref = CFRetain(cf);
  return object.release();
}
