// The smaller framework types: CFUUID, CFTimeZone (fixed offsets),
// CFAttributedString, CFError and CFCharacterSet.
#include <CoreFoundation/CFMisc.h>
#include <unicode/uchar.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <set>

#include "runtime/runtime.h"
#include "runtime/string_object.h"

extern "C" const CFStringRef kCFErrorDomainPOSIX = __CFStringMakeConstantString("NSPOSIXErrorDomain");

namespace cfstandin {
namespace {

// This and the four functions below each register their type on the first call and give the same
// id from then on.
CFTypeID UuidTypeID() {
  static const CFTypeID id = RegisterType("CFUUID");
  return id;
}
CFTypeID TimeZoneTypeID() {
  static const CFTypeID id = RegisterType("CFTimeZone");
  return id;
}
CFTypeID AttributedStringTypeID() {
  static const CFTypeID id = RegisterType("CFAttributedString");
  return id;
}
CFTypeID ErrorTypeID() {
  static const CFTypeID id = RegisterType("CFError");
  return id;
}
CFTypeID CharacterSetTypeID() {
  static const CFTypeID id = RegisterType("CFCharacterSet");
  return id;
}

class Uuid final : public Object {
 public:
  Uuid() : Object(UuidTypeID()) {
    std::random_device random;
    // random_device gives 32 bits a draw, so four draws fill the 16 bytes, each split lowest byte
    // first.
    for (size_t i = 0; i < sizeof bytes_; i += 4) {
      const unsigned value = random();
      for (size_t k = 0; k < 4; ++k) bytes_[i + k] = UInt8(value >> (8 * k));
    }
    // Only the upper half of the byte changes: 0xAB becomes 0x4B, and the text's third group
    // starts with 4.
    bytes_[6] = UInt8((bytes_[6] & 0x0F) | 0x40);  // version 4: random
    // Only the top two bits change: 0xFF becomes 0xBF, 0x12 becomes 0x92.
    bytes_[8] = UInt8((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
  }
  std::string Text() const {
    // 32 digits, 4 hyphens and the terminating null make 37.
    char text[37];
    const UInt8 *b = bytes_;
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
  }
  bool Equals(const Object &other) const override {
    // The text has a fixed width and case, so two texts match exactly when all 16 bytes do; Hash
    // uses the same text and so agrees with this. The cast is unchecked: `other` must be of the
    // same class, here and in the other Equals methods below.
    return Text() == static_cast<const Uuid &>(other).Text();
  }
  CFHashCode Hash() const override { return std::hash<std::string>()(Text()); }
  std::string Describe() const override { return "<CFUUID " + Text() + ">"; }

 private:
  UInt8 bytes_[16];
};

// "GMT", or "GMT+hhmm" / "GMT-hhmm" for other offsets.
CFStringRef NewTimeZoneName(long seconds) {
  if (seconds == 0) return NewStringFromUtf8("GMT");
  // The sign is taken off first, so that division and remainder work on a positive number, and is
  // printed on its own: -12600 seconds are 210 minutes, giving "GMT-0330". Seconds short of a
  // whole minute do not show.
  const long minutes = std::labs(seconds) / 60;
  char text[24];
  std::snprintf(text, sizeof text, "GMT%c%02ld%02ld", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return NewStringFromUtf8(text);
}

class TimeZone final : public Object {
 public:
  explicit TimeZone(long seconds)
      : Object(TimeZoneTypeID()), seconds_(seconds), name_(NewTimeZoneName(seconds)) {}
  CFStringRef name() const { return name_.get(); }
  bool Equals(const Object &other) const override {
    return seconds_ == static_cast<const TimeZone &>(other).seconds_;
  }
  CFHashCode Hash() const override { return CFHashCode(seconds_); }

 private:
  const long seconds_;
  const Owned<CFStringRef> name_;
};

class AttributedString final : public Object {
 public:
  AttributedString(CFStringRef string, CFDictionaryRef attributes)
      : Object(AttributedStringTypeID()),
        string_(static_cast<CFStringRef>(RetainObject(string))),
        attributes_(static_cast<CFDictionaryRef>(RetainObject(attributes))) {}
  CFStringRef string() const { return string_.get(); }
  bool Equals(const Object &other) const override {
    const AttributedString &that = static_cast<const AttributedString &>(other);
    // The pointer test comes first so that two objects sharing a dictionary, or both without one,
    // match without EqualObjects.
    const bool sameAttributes = attributes_.get() == that.attributes_.get() ||
                                EqualObjects(attributes_.get(), that.attributes_.get());
    return EqualObjects(string_.get(), that.string_.get()) && sameAttributes;
  }
  // Attributes are left out: objects equal in text but not in attributes share a hash, and Equals
  // tells them apart.
  CFHashCode Hash() const override { return HashObject(string_.get()); }

 private:
  const Owned<CFStringRef> string_;
  const Owned<CFDictionaryRef> attributes_;
};

class Error final : public Object {
 public:
  Error(CFStringRef domain, CFIndex code, CFDictionaryRef userInfo)
      : Object(ErrorTypeID()),
        domain_(static_cast<CFStringRef>(RetainObject(domain))),
        code_(code),
        userInfo_(static_cast<CFDictionaryRef>(RetainObject(userInfo))) {}
  CFStringRef domain() const { return domain_.get(); }
  CFIndex code() const { return code_; }
  bool Equals(const Object &other) const override {
    const Error &that = static_cast<const Error &>(other);
    // userInfo plays no part: errors with the same domain and code are equal whatever else they
    // carry.
    return code_ == that.code_ && EqualObjects(domain_.get(), that.domain_.get());
  }
  // Equal errors have equal codes, so the code alone will do; the same code in two domains
  // collides and is left to Equals.
  CFHashCode Hash() const override { return CFHashCode(code_); }

 private:
  const Owned<CFStringRef> domain_;
  const CFIndex code_;
  const Owned<CFDictionaryRef> userInfo_;
};

// A predefined set answers by Unicode property; a made set holds its units.
class CharacterSet final : public Object {
 public:
  explicit CharacterSet(CFCharacterSetPredefinedSet predefined)
      : Object(CharacterSetTypeID()), predefined_(predefined) {}
  // Leaves predefined_ at 0, which is how Contains knows to look in members_.
  explicit CharacterSet(std::set<UniChar> members)
      : Object(CharacterSetTypeID()), members_(std::move(members)) {}

  // Takes one UTF-16 unit at a time: half of a surrogate pair is in none of the predefined sets,
  // and is in a made set only if that unit was put there.
  bool Contains(UniChar c) const {
    switch (predefined_) {
      case 0:
        return members_.count(c) != 0;
      case kCFCharacterSetControl:
        // Format characters count as well, such as U+00AD (soft hyphen).
        return u_charType(c) == U_CONTROL_CHAR || u_charType(c) == U_FORMAT_CHAR;
      case kCFCharacterSetWhitespace:
        // Tab is named because Unicode classes it as a control character, not a space separator;
        // line feed is one too and stays out of this set.
        return c == u'\t' || u_charType(c) == U_SPACE_SEPARATOR;
      case kCFCharacterSetWhitespaceAndNewline:
        return u_isUWhiteSpace(c) || c == 0x85;
      case kCFCharacterSetDecimalDigit:
        // Takes in the decimal digits of other scripts, such as U+0660, not just 0 to 9.
        return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
      case kCFCharacterSetLetter:
        return u_isalpha(c);
      default:
        return false;
    }
  }
  bool Equals(const Object &other) const override {
    const CharacterSet &that = static_cast<const CharacterSet &>(other);
    // A predefined set and a made set are unequal even if they hold the same units, as one has an
    // identifier and the other 0.
    return predefined_ == that.predefined_ && members_ == that.members_;
  }
  // Made sets of one size share a hash: any with 3 units gives 0 * 31 + 3 = 3. Equals compares the
  // units themselves.
  CFHashCode Hash() const override { return CFHashCode(predefined_) * 31 + members_.size(); }

 private:
  const CFCharacterSetPredefinedSet predefined_ = 0;
  const std::set<UniChar> members_;
};

const CharacterSet *NewConstantSet(CFCharacterSetPredefinedSet which) {
  CharacterSet *set = new CharacterSet(which);
  set->MakeConstant();
  return set;
}

const CharacterSet *Predefined(CFCharacterSetPredefinedSet which) {
  // Constants, made once and never freed, as the framework's are.
  static const CharacterSet *const sets[] = {
      NewConstantSet(kCFCharacterSetControl),
      NewConstantSet(kCFCharacterSetWhitespace),
      NewConstantSet(kCFCharacterSetWhitespaceAndNewline),
      NewConstantSet(kCFCharacterSetDecimalDigit),
      NewConstantSet(kCFCharacterSetLetter),
  };
  if (which < kCFCharacterSetControl || which > kCFCharacterSetLetter) return nullptr;
  // The array is indexed by the identifier less the first one, so it must list the identifiers in
  // ascending order without gaps. The check above keeps other values from reading outside it.
  return sets[which - kCFCharacterSetControl];
}

}  // namespace
}  // namespace cfstandin

using cfstandin::AsKind;

extern "C" {

CFTypeID CFUUIDGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::UuidTypeID();
}

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
  CFSTANDIN_COUNT_CALL();
  return static_cast<CFUUIDRef>(cfstandin::ToRef(new cfstandin::Uuid));
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
  CFSTANDIN_COUNT_CALL();
  const auto *object = AsKind<const cfstandin::Uuid>(uuid, cfstandin::UuidTypeID());
  return object != nullptr ? cfstandin::NewStringFromUtf8(object->Text()) : nullptr;
}

CFTypeID CFTimeZoneGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::TimeZoneTypeID();
}

CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef, double ti) {
  CFSTANDIN_COUNT_CALL();
  // Offsets beyond a day either way are not time zones.
  if (!(std::fabs(ti) <= 18 * 3600.0)) return nullptr;
  // NaN fails the comparison above and gives null, so lround gets a number within 64800 either
  // way; 3599.6 becomes 3600, named "GMT+0100".
  return static_cast<CFTimeZoneRef>(cfstandin::ToRef(new cfstandin::TimeZone(std::lround(ti))));
}

CFStringRef CFTimeZoneGetName(CFTimeZoneRef tz) {
  CFSTANDIN_COUNT_CALL();
  const auto *zone = AsKind<const cfstandin::TimeZone>(tz, cfstandin::TimeZoneTypeID());
  return zone != nullptr ? zone->name() : nullptr;
}

CFTypeID CFAttributedStringGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::AttributedStringTypeID();
}

CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef, CFStringRef str, CFDictionaryRef attributes) {
  CFSTANDIN_COUNT_CALL();
  // Without a string there is no object: Hash and Equals both rest on it.
  if (cfstandin::AsString(str) == nullptr) return nullptr;
  return static_cast<CFAttributedStringRef>(
      cfstandin::ToRef(new cfstandin::AttributedString(str, attributes)));
}

CFStringRef CFAttributedStringGetString(CFAttributedStringRef aStr) {
  CFSTANDIN_COUNT_CALL();
  const auto *object = AsKind<const cfstandin::AttributedString>(aStr, cfstandin::AttributedStringTypeID());
  return object != nullptr ? object->string() : nullptr;
}

CFTypeID CFErrorGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::ErrorTypeID();
}

CFErrorRef CFErrorCreate(CFAllocatorRef, CFErrorDomain domain, CFIndex code, CFDictionaryRef userInfo) {
  CFSTANDIN_COUNT_CALL();
  if (cfstandin::AsString(domain) == nullptr) return nullptr;
  auto ref = cfstandin::ToRef(new cfstandin::Error(domain, code, userInfo));
  // CFErrorRef points to non-const, while the ref from ToRef is const.
  return static_cast<CFErrorRef>(const_cast<void *>(ref));
}

CFIndex CFErrorGetCode(CFErrorRef err) {
  CFSTANDIN_COUNT_CALL();
  const auto *error = AsKind<const cfstandin::Error>(err, cfstandin::ErrorTypeID());
  // 0 can also be a real error's code, so it does not by itself show that `err` was no error
  // object.
  return error != nullptr ? error->code() : 0;
}

CFErrorDomain CFErrorGetDomain(CFErrorRef err) {
  CFSTANDIN_COUNT_CALL();
  const auto *error = AsKind<const cfstandin::Error>(err, cfstandin::ErrorTypeID());
  return error != nullptr ? error->domain() : nullptr;
}

CFTypeID CFCharacterSetGetTypeID(void) {
  CFSTANDIN_COUNT_CALL();
  return cfstandin::CharacterSetTypeID();
}

CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet theSetIdentifier) {
  CFSTANDIN_COUNT_CALL();
  return static_cast<CFCharacterSetRef>(cfstandin::ToRef(cfstandin::Predefined(theSetIdentifier)));
}

CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef, CFStringRef theString) {
  CFSTANDIN_COUNT_CALL();
  const cfstandin::String *string = cfstandin::AsString(theString);
  if (string == nullptr) return nullptr;
  // The set keeps one of each unit, so "abca" gives a, b and c, and an empty string gives a set
  // that matches nothing.
  std::set<UniChar> members(string->units().begin(), string->units().end());
  return static_cast<CFCharacterSetRef>(cfstandin::ToRef(new cfstandin::CharacterSet(std::move(members))));
}

Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef theSet, UniChar theChar) {
  CFSTANDIN_COUNT_CALL();
  const auto *set = AsKind<const cfstandin::CharacterSet>(theSet, cfstandin::CharacterSetTypeID());
  return set != nullptr && set->Contains(theChar);
}

}  // extern "C"
