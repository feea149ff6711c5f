// The one skeleton of every method that hands a CoreFoundation result to host
// code: read the argument refs, call, wrap, release a +1 result, all inside
// the host edge (frame/host_edge.h).
#ifndef KQZ_BUNDLE_METHOD_SKELETON_H
#define KQZ_BUNDLE_METHOD_SKELETON_H

#include "bundle/cf_object.h"
#include "frame/held.h"
#include "frame/host_edge.h"
#include "platform/cf.h"
#include "platform/host_records.h"

// What a CoreFoundation call hands back: the wrapper it wants, the
// CoreFoundation type that wrapper stands for, and who owns it.
struct ResultKind {
  const char *className;
  CFTypeID (*typeID)(void);
  bool owned;  // a Copy or Create result (+1), released after wrapping
};

inline constexpr ResultKind kGotBundle{"CFBundleKQZ", CFBundleGetTypeID, false};
inline constexpr ResultKind kCreatedBundle{"CFBundleKQZ", CFBundleGetTypeID, true};
inline constexpr ResultKind kCopiedURL{"CFURLKQZ", CFURLGetTypeID, true};
inline constexpr ResultKind kGotString{"CFStringKQZ", CFStringGetTypeID, false};
inline constexpr ResultKind kCopiedString{"CFStringKQZ", CFStringGetTypeID, true};
inline constexpr ResultKind kGotArray{"CFArrayKQZ", CFArrayGetTypeID, false};
inline constexpr ResultKind kCopiedArray{"CFArrayKQZ", CFArrayGetTypeID, true};
inline constexpr ResultKind kGotDictionary{"CFDictionaryKQZ", CFDictionaryGetTypeID, false};

// Stands for a parameter that an overload lacks: read as NULL.
inline constexpr REALobject kAbsentArgument = nullptr;

// Whether `result` is of the type the wrapper of `kind` promises host code.
inline bool IsOfKind(const ResultKind &kind, CFTypeRef result) {
  return CFGetTypeID(result) == kind.typeID();
}

// No stand-in for a result of another type: such a result gives nil.
struct NoStandIn {
  CFTypeRef operator()() const noexcept { return nullptr; }
};

// Wraps a result of `kind` (null gives nil). The wrapper's one reference is
// an owned result's own +1, else a retain taken before anything else reads
// the result: many threads may share one answer, and its header is then
// written once per call and read (the type test) while this thread still has
// its cache line, not fetched once to read and again to write. A result of
// another type than the class promises is not wrapped: the framework can
// answer so (a table value is returned as stored), and host code would hold,
// say, a CFStringKQZ whose reference is an array, which the first string call
// on it cannot survive. `standIn` then names the +0 object wrapped instead,
// or null for nil. Every reference taken is given back on every other path.
template <typename StandIn = NoStandIn>
REALobject WrapResult(const ResultKind &kind, CFTypeRef result, StandIn standIn = {}) {
  if (result == nullptr) return nullptr;
  OwnedCF<CFTypeRef> held(kind.owned ? result : CFRetain(result));
  if (!IsOfKind(kind, result)) {
    result = standIn();
    if (result == nullptr || !IsOfKind(kind, result)) return nullptr;
    held.reset(CFRetain(result));
  }
  return AdoptInCFObjectWrapper(kind.className, held);
}

// A query of the bundle held by `self`: the bundle is required, each further
// object is passed as its ref (NULL for nil), in order, after the bundle.
template <typename Result, typename... Params, typename... Objects>
REALobject BundleQuery(const ResultKind &kind, REALobject self, Result (*call)(CFBundleRef, Params...),
                       Objects... arguments) noexcept {
  static_assert(sizeof...(Params) == sizeof...(Objects), "one host object per CoreFoundation parameter");
  return ForHost([&]() -> REALobject {
    auto bundle = GetCFObjectRefAs<CFBundleRef>(self);
    if (bundle == nullptr) return nullptr;
    return WrapResult(kind, call(bundle, GetCFObjectRefAs<Params>(arguments)...));
  });
}

#endif
