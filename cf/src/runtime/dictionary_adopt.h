// Dictionaries made by the stand-in's readers from keys and values they
// already hold: the tables are sized once for all of them and no key or value
// costs a second retain.
#ifndef CFSTANDIN_DICTIONARY_ADOPT_H
#define CFSTANDIN_DICTIONARY_ADOPT_H

#include <CoreFoundation/CFDictionary.h>

#include <cstddef>

namespace cfstandin {

// Which of two equal keys a new dictionary keeps: the first with its value
// (CFDictionaryAddValue), or the first with the last one's value
// (CFDictionarySetValue).
enum class EqualKeys { kFirstStays, kLastValueWins };

// A mutable dictionary with the kCFType callbacks that takes over one retain
// of each of the `count` keys and values (none null), set in that order; the
// i-th pair is keys[i * stride], values[i * stride]. What a repeated key
// leaves out is released (+1 dictionary; uncounted).
CFMutableDictionaryRef NewTypeDictionaryAdopting(const void *const *keys, const void *const *values,
                                                 size_t count, size_t stride, EqualKeys rule);

}  // namespace cfstandin

#endif
