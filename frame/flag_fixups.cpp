// The flags-word rule and MarkProtected, as data plus two small loops.
#include "frame/flag_fixups.h"

#include "frame/host_version.h"
#include "frame/log.h"

namespace {

// Adapts flag words in place to the running host and marks module members that carry none of the
// group bits. FixedFlagsWord holds the whole version rule, the FixFlags overloads run it over a
// record or a list, and MarkProtected is a separate pass. The two passes change different bits, so
// neither undoes the other.
constexpr uint32_t kPatternMask = 0x708;
constexpr uint32_t kOldPattern = 0x308;  // rewritten for hosts before 2020.02
constexpr uint32_t kOldPatternBits = 0x30C;
constexpr uint32_t kReplacementBit = 0x4;
constexpr uint32_t kWithdrawnBit = 0x40000;  // no host receives it

constexpr uint32_t kMemberGroup = 0xF0;
constexpr uint32_t kProtectedBit = 0x40;

template <typename Record>
void FixList(Record *records, int64_t count) {
  if (records == nullptr || count < 1) return;
  for (int64_t i = 0; i < count; ++i) records[i].mFlags = FixedFlagsWord(records[i].mFlags, HostVersion());
}

// A list whose count says it exists but whose pointer is null is reported
// and skipped; the module is still registered by the caller.
template <typename Record>
void MarkList(Record *records, int64_t count, const char *nilMessage) {
  if (count == 0) return;
  if (records == nullptr) {
    LogMessageX("%s%s", kDebugPrefix, nilMessage);
    return;
  }
  for (int64_t i = 0; i < count; ++i) {
    // Any bit of the group keeps the word as it is: 0x26 has 0x20 and stays, while 0x04 becomes
    // 0x44.
    if ((records[i].mFlags & kMemberGroup) == 0) records[i].mFlags |= kProtectedBit;
  }
}

}  // namespace

// Must stay repeatable: extension methods are fixed in the class record, copied into a module and
// fixed again. A rewritten word has lost 0x308, so it cannot match twice.
uint32_t FixedFlagsWord(uint32_t flags, double hostVersion) {
  // 0x400 is in the mask but not in the pattern, so a word carrying it is left alone. On host
  // 2019.01, 0x318 masks to 0x308 and becomes 0x14.
  if (hostVersion < kHostVersion2020_02 && (flags & kPatternMask) == kOldPattern) {
    flags = (flags & ~kOldPatternBits) | kReplacementBit;
  }
  if ((flags & kWithdrawnBit) != 0) {
    flags &= ~kWithdrawnBit;
    // 0x40010 becomes 0x14 on host 2012, but plain 0x10 on host 2010.01.
    if (hostVersion >= kHostVersion2010_029) flags |= kReplacementBit;
  }
  return flags;
}

void FixFlags(REALmethodDefinition *methods, int64_t count) { FixList(methods, count); }

void FixFlags(REALproperty *properties, int64_t count) { FixList(properties, count); }

void FixFlags(REALclassDefinition *definition) {
  if (definition == nullptr) return;
  definition->mFlags = FixedFlagsWord(definition->mFlags, HostVersion());
  FixFlags(definition->methods, definition->methodCount);
  FixFlags(definition->sharedMethods, definition->sharedMethodCount);
  FixFlags(definition->properties, definition->propertyCount);
  FixFlags(definition->sharedProperties, definition->sharedPropertyCount);
}

void MarkProtected(REALmoduleDefinition *module) {
  if (module == nullptr) return;
  MarkList(module->methods, module->methodCount, "Error: method array is nil while count is not zero!");
  MarkList(module->properties, module->propertyCount,
           "Error: property array is nil while count is not zero!");
  MarkList(module->enums, module->enumCount, "Error: enum array is nil while count is not zero!");
}
