// The registered interface of CFBundleKQZ: the class record, its member
// tables, the global functions and the two class-extension records.
#ifndef KQZ_BUNDLE_BUNDLE_CLASS_H
#define KQZ_BUNDLE_BUNDLE_CLASS_H

#include "platform/host_records.h"

inline constexpr int kGlobalBundleMethodCount = 6;

extern REALclassDefinition BundleClass;
extern REALmethodDefinition globalBundleMethods[kGlobalBundleMethodCount];
extern REALclassDefinition ApplicationClass;
extern REALclassDefinition ConsoleApplicationClass;

#endif
