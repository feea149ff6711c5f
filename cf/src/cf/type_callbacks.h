// The kCFType collection callbacks (retain, release, describe, equal, hash by
// the runtime), shared by arrays, dictionaries, sets and bags; uncounted.
#ifndef CFSTANDIN_TYPE_CALLBACKS_H
#define CFSTANDIN_TYPE_CALLBACKS_H

#include <CoreFoundation/CFBase.h>

namespace cfstandin {

const void *TypeRetainCallBack(CFAllocatorRef allocator, const void *value);
void TypeReleaseCallBack(CFAllocatorRef allocator, const void *value);
CFStringRef TypeCopyDescriptionCallBack(const void *value);
Boolean TypeEqualCallBack(const void *value1, const void *value2);
CFHashCode TypeHashCallBack(const void *value);

}  // namespace cfstandin

#endif
