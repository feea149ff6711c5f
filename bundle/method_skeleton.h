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

// What a CoreFoundation call hands back: who owns it and which wrapper it wants.
struct ResultKind {
  const char *className;
  bool owned;  // a Copy or Create result (+1), released after wrapping
};

inline constexpr ResultKind kGotBundle{"CFBundleKQZ", false};
inline constexpr ResultKind kCreatedBundle{"CFBundleKQZ", true};
inline constexpr ResultKind kCopiedURL{"CFURLKQZ", true};
inline constexpr ResultKind kGotString{"CFStringKQZ", false};
inline constexpr ResultKind kCopiedString{"CFStringKQZ", true};
inline constexpr ResultKind kGotArray{"CFArrayKQZ", false};
inline constexpr ResultKind kCopiedArray{"CFArrayKQZ", true};
inline constexpr ResultKind kGotDictionary{"CFDictionaryKQZ", false};

// Stands for a parameter that an overload lacks: read as NULL.
inline constexpr REALobject kAbsentArgument = nullptr;

// Wraps a result of `kind` (null gives nil) and releases it when owned, on
// every path, whatever the wrap returned.
inline REALobject WrapResult(const ResultKind &kind, CFTypeRef result) {
  if (result == nullptr) return nullptr;
  if (!kind.owned) return NewCFObjectWrapper(kind.className, result);
  OwnedCF<CFTypeRef> held(result);
  return NewCFObjectWrapper(kind.className, held.get());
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
