// The wrapped-object convention shared with the sibling plug-ins: where a
// wrapper keeps its CoreFoundation reference, how it is read and how it is made.
#ifndef KQZ_BUNDLE_CF_OBJECT_H
#define KQZ_BUNDLE_CF_OBJECT_H

#include <cstddef>
#include <cstdint>

#include "frame/accessors.h"
#include "frame/held.h"
#include "platform/cf.h"
#include "platform/host_records.h"

// "RBCF" as a big-endian four-character code, compared as one 64-bit word.
inline constexpr uint64_t kCFObjectTag = 0x52424346;

// Instance data of every wrapper class, declared by the base class CFObjectKQZ.
struct CFObjectData {
  CFTypeRef ref;      // owns one retain; written once by AdoptInCFObjectWrapper
  uint64_t reserved;  // the base class's own; never touched here
  uint64_t tag;       // kCFObjectTag once the base class has constructed it
};
static_assert(sizeof(void *) == 8, "the wrapper layout is fixed for 64-bit processors");
static_assert(offsetof(CFObjectData, ref) == 0 && offsetof(CFObjectData, reserved) == 8 &&
                  offsetof(CFObjectData, tag) == 16,
              "the layout is shared with the sibling plug-ins");

// The base class's data sits at the same place in every wrapper class.
inline constexpr std::size_t kCFObjectDataOffset = kREALObjectHeaderSize;

// The reference a wrapper holds, borrowed (+0); null for a nil object. No
// host call, no tag or class test: the declarations already type the argument.
// Inline: every method reads at least one.
inline CFTypeRef GetCFObjectRef(REALobject object) noexcept {
  if (object == nullptr) return nullptr;
  return reinterpret_cast<const CFObjectData *>(reinterpret_cast<const char *>(object) + kCFObjectDataOffset)
      ->ref;
}

// GetCFObjectRef, typed as the CoreFoundation reference the caller expects.
template <typename Ref>
Ref GetCFObjectRefAs(REALobject object) noexcept {
  return static_cast<Ref>(const_cast<void *>(GetCFObjectRef(object)));
}

// A new host object of `className` (falling back to CFObjectKQZ only when the
// host makes none) that takes over the reference `held` owns, or nil, `held`
// then keeping it. Inline: every wrapped result passes here, and a call costs
// as much as the step itself.
inline REALobject AdoptInCFObjectWrapper(const char *className, OwnedCF<CFTypeRef> &held) {
  FreshInstance object(REALnewInstance(className));
  if (!object) object.reset(REALnewInstance("CFObjectKQZ"));
  if (!object) return nullptr;
  auto *data = reinterpret_cast<CFObjectData *>(reinterpret_cast<char *>(object.get()) + kCFObjectDataOffset);
  // Not one of ours: the holder gives the plug-in's lock back to the host.
  if (data->tag != kCFObjectTag) return nullptr;
  data->tag = kCFObjectTag;
  data->ref = held.release();
  return object.release();
}

// The same for a reference the caller keeps: the wrapper holds a retain of
// `cf`, given back if no wrapper is made.
inline REALobject NewCFObjectWrapper(const char *className, CFTypeRef cf) {
  OwnedCF<CFTypeRef> held(CFRetain(cf));
  return AdoptInCFObjectWrapper(className, held);
}

#endif
