// The plug-in's wrap step written by hand, for the baselines: a result of the
// class's type, in a fresh instance from "PluginNewInstance" that carries the
// tag, holding a retain (Wrap) or taking over a +1 result (Adopt).
#ifndef KQZ_BENCH_WRAP_BY_HAND_H
#define KQZ_BENCH_WRAP_BY_HAND_H

#include <cstddef>
#include <cstdint>

#include "platform/cf.h"
#include "platform/host_records.h"

namespace byhand {

inline constexpr size_t kRefOffset = kREALObjectHeaderSize;
inline constexpr size_t kTagOffset = kREALObjectHeaderSize + 16;
inline constexpr uint64_t kTag = 0x52424346;

template <typename T>
T &At(REALobject object, size_t offset) {
  return *reinterpret_cast<T *>(reinterpret_cast<char *>(object) + offset);
}

// A wrapper holds only an object of the type its class stands for, so the
// type test is part of the work.
inline REALobject Wrap(PluginNewInstanceProc newInstance, const char *className, CFTypeID typeID,
                       CFTypeRef cf) {
  if (CFGetTypeID(cf) != typeID) return nullptr;
  REALobject object = newInstance(className);
  if (object == nullptr || At<uint64_t>(object, kTagOffset) != kTag) return nullptr;
  At<uint64_t>(object, kTagOffset) = kTag;  // the convention writes it again
  At<CFTypeRef>(object, kRefOffset) = CFRetain(cf);
  return object;
}

// The same for a +1 result: the wrapper takes it over, no retain added; it
// is released when no wrapper is made.
inline REALobject Adopt(PluginNewInstanceProc newInstance, const char *className, CFTypeID typeID,
                        CFTypeRef cf) {
  REALobject object = CFGetTypeID(cf) == typeID ? newInstance(className) : nullptr;
  if (object == nullptr || At<uint64_t>(object, kTagOffset) != kTag) {
    CFRelease(cf);
    return nullptr;
  }
  At<uint64_t>(object, kTagOffset) = kTag;
  At<CFTypeRef>(object, kRefOffset) = cf;
  return object;
}

}  // namespace byhand

#endif
