// Rendering of CoreFoundation objects into the JSON-shaped value, by type.
#include "cf_render.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "cf_ref.h"

namespace kqzhost {
namespace {

// Turns CoreFoundation objects into the tool's Value by looking up the object's type in a table of
// renderers. Arrays and dictionaries come back through the same entry point for their contents,
// and a type without a renderer is shown by its description. Text is converted from UTF-16 unit by
// unit, data becomes base64, and dates go through integer calendar arithmetic. No state is kept
// between calls. Objects read out of containers are borrowed, while results of Copy functions sit
// in CFOwned until the function returns.
constexpr uint32_t kReplacementCharacter = 0xFFFD;

Value RenderNull(CFTypeRef) { return Value::Null(); }

Value RenderString(CFTypeRef object) { return Value::String(UTF8Of(static_cast<CFStringRef>(object))); }

Value RenderBoolean(CFTypeRef object) {
  return Value::Bool(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) != 0);
}

Value RenderNumber(CFTypeRef object) {
  const auto number = static_cast<CFNumberRef>(object);
  SInt64 integer = 0;
  // The integer form is tried first so that large values keep all their digits: 9007199254740993
  // would become 9007199254740992 as a Float64. If the number does not fit 64 bits
  // CFNumberGetValue answers false and the real form below is used.
  if (!CFNumberIsFloatType(number) && CFNumberGetValue(number, kCFNumberSInt64Type, &integer)) {
    return Value::Integer(integer);
  }
  Float64 real = 0;
  CFNumberGetValue(number, kCFNumberFloat64Type, &real);
  return Value::Real(real);
}

Value RenderArray(CFTypeRef object) {
  const auto array = static_cast<CFArrayRef>(object);
  Value out = Value::Array();
  const CFIndex count = CFArrayGetCount(array);
  for (CFIndex i = 0; i < count; ++i) out.Add(RenderCFValue(CFArrayGetValueAtIndex(array, i)));
  return out;
}

// CFCopyDescription hands over a reference, which CFOwned releases after the text has been copied
// out. Without a description the text is empty.
std::string DescriptionOf(CFTypeRef object) {
  CFOwned<CFStringRef> description(CFCopyDescription(object));
  return description ? UTF8Of(description.get()) : std::string();
}

Value RenderDictionary(CFTypeRef object) {
  const auto dictionary = static_cast<CFDictionaryRef>(object);
  const CFIndex count = CFDictionaryGetCount(dictionary);
  // CFDictionaryGetKeysAndValues writes count entries to each buffer without checking their size,
  // so they are sized first. The order is whatever the dictionary gives.
  std::vector<const void *> keys(static_cast<size_t>(count));
  std::vector<const void *> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
  Value out = Value::Object();
  out.Reserve(static_cast<size_t>(count));
  for (CFIndex i = 0; i < count; ++i) {
    const bool stringKey = CFGetTypeID(keys[i]) == CFStringGetTypeID();
    // Different keys can give the same text here, for instance two strings whose lone surrogates
    // both become U+FFFD, so a change to how entries are added must allow for equal names.
    const std::string key = stringKey ? UTF8Of(static_cast<CFStringRef>(keys[i])) : DescriptionOf(keys[i]);
    out.AddDistinct(key, RenderCFValue(values[i]));
  }
  return out;
}

Value RenderURL(CFTypeRef object) { return Value::String(AbsoluteURLString(static_cast<CFURLRef>(object))); }

Value RenderData(CFTypeRef object) {
  const auto data = static_cast<CFDataRef>(object);
  return Value::String(Base64Of(CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data))));
}

Value RenderDate(CFTypeRef object) {
  return Value::String(ISO8601Of(CFDateGetAbsoluteTime(static_cast<CFDateRef>(object))));
}

// Holds the function that gives the type ID and not the ID itself, because CoreFoundation hands
// these IDs out at run time.
struct TypeRenderer {
  CFTypeID (*typeID)(void);
  Value (*render)(CFTypeRef);
};

// An object has exactly one type ID, so the order of the rows does not change the result. Numbers
// and booleans are separate types, which keeps true from being shown as 1.
const TypeRenderer kRenderers[] = {
    {CFNullGetTypeID, RenderNull},     {CFStringGetTypeID, RenderString},
    {CFNumberGetTypeID, RenderNumber}, {CFBooleanGetTypeID, RenderBoolean},
    {CFArrayGetTypeID, RenderArray},   {CFDictionaryGetTypeID, RenderDictionary},
    {CFURLGetTypeID, RenderURL},       {CFDataGetTypeID, RenderData},
    {CFDateGetTypeID, RenderDate},
};

}  // namespace

Value RenderCFValue(CFTypeRef object) {
  // CFGetTypeID needs a real object, so null has to be answered before it is called.
  if (object == nullptr) return Value::Null();
  const CFTypeID type = CFGetTypeID(object);
  for (const auto &renderer : kRenderers) {
    if (renderer.typeID() == type) return renderer.render(object);
  }
  return Value::String(DescriptionOf(object));
}

namespace {

// Writes one to four bytes by the size of c. U+00D6 takes the second branch: 0xC0 | 3 gives C3 and
// 0x80 | 0x16 gives 96. Surrogates are not filtered here; UTF8Of replaces them first.
void AppendCodePoint(std::string &out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHighSurrogate(UniChar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(UniChar u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string UTF8Of(CFStringRef string) {
  if (string == nullptr) return {};
  const CFIndex length = CFStringGetLength(string);
  std::vector<UniChar> units(static_cast<size_t>(length));
  if (length > 0) CFStringGetCharacters(string, CFRangeMake(0, length), units.data());
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const UniChar u = units[i];
    // The bound is tested before the next unit is read, so a high surrogate at the very end counts
    // as a lone one.
    if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
      // U+1F600. The low half is then stepped over, or it would be replaced as a lone surrogate.
      AppendCodePoint(out, 0x10000 + ((uint32_t{u} - 0xD800) << 10) + (uint32_t{units[i + 1]} - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendCodePoint(out, kReplacementCharacter);  // a lone surrogate has no UTF-8 form
    } else {
      AppendCodePoint(out, u);
    }
  }
  return out;
}

std::string AbsoluteURLString(CFURLRef url) {
  if (url == nullptr) return {};
  // CFURLGetString on a relative URL leaves out its base, so the URL is resolved first, with its
  // own string as the fall-back. The string belongs to the URL, and it is copied before CFOwned
  // lets go.
  CFOwned<CFURLRef> absolute(CFURLCopyAbsoluteURL(url));
  return UTF8Of(CFURLGetString(absolute ? absolute.get() : url));
}

std::string Base64Of(const unsigned char *bytes, size_t count) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < count; i += 3) {
    const size_t left = count - i;
    // Missing bytes count as zero and are not read, which the tests on left ensure. The single
    // byte 4D gives the chunk 4D0000, whose first two groups are 19 and 16, so the result is
    // "TQ==".
    const uint32_t chunk = (uint32_t{bytes[i]} << 16) | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += left > 1 ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

namespace {

// Beyond this many seconds from 1970 the days no longer fit the integer
// arithmetic below (about 146 billion years either way).
constexpr double kMaxRenderedSeconds = 4.0e18;

struct CivilDate {
  int64_t year;
  unsigned month;  // 1-12
  unsigned day;    // 1-31
};

// Days since 1970-01-01 to the proleptic Gregorian calendar, for any int64
// count in range (the era-based method: 400-year cycles of 146097 days).
CivilDate CivilFromDays(int64_t days) {
  // Moves the zero point to 0000-03-01. Years that start in March have the leap day at their end,
  // so the month formula needs no leap case. Day 0 becomes 719468: era 4, year 369 of it, day 306
  // of that year, shifted month 10, thus 1970-01-01.
  days += 719468;
  // Division rounds toward zero, so negative counts are shifted to round down: -1 gives era -1 and
  // day 146096 of it, where plain division would give a negative day.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<uint64_t>(days - era * 146097);
  const uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const uint64_t shifted = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<unsigned>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(shifted < 10 ? shifted + 3 : shifted - 9);
  // January and February belong to the March-based year before, hence the one added for them.
  const int64_t year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

// ISO 8601's expanded form outside 0000-9999: a sign and at least four digits.
std::string YearText(int64_t year) {
  char buffer[32];
  if (year >= 0 && year <= 9999) {
    std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(year));
  } else {
    // The sign is written apart from the digits so that it does not count toward the four: -5
    // gives "-0005" and 10000 gives "+10000".
    std::snprintf(buffer, sizeof buffer, "%c%04llu", year < 0 ? '-' : '+',
                  static_cast<unsigned long long>(year < 0 ? -year : year));
  }
  return buffer;
}

}  // namespace

std::string ISO8601Of(CFAbsoluteTime time) {
  const double sinceEpoch = time + kCFAbsoluteTimeIntervalSince1970;
  // Written as a negated comparison so that NaN, which fails every comparison, lands here too. It
  // must come before the cast to int64_t, which is undefined for a value that does not fit.
  if (!(std::fabs(sinceEpoch) <= kMaxRenderedSeconds)) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "date out of range (%g s from 2001-01-01)", time);
    return buffer;
  }
  // Whole seconds exactly, then the fraction rounded to milliseconds; 59.9996 s
  // carries into the next minute.
  const double whole = std::floor(sinceEpoch);
  auto seconds = static_cast<int64_t>(whole);
  auto millis = static_cast<int64_t>(std::lround((sinceEpoch - whole) * 1000.0));
  if (millis == 1000) {
    millis = 0;
    seconds += 1;
  }
  int64_t days = seconds / 86400;
  int64_t secondOfDay = seconds % 86400;
  // The remainder of a negative number is negative or zero. One second before 1970 gives day 0 and
  // second -1, corrected to day -1 and second 86399, which is 1969-12-31T23:59:59Z.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    days -= 1;
  }
  const CivilDate date = CivilFromDays(days);
  char buffer[64];
  // The buffer starts with the dash after the year, which YearText supplies at the end because its
  // width varies. The length returned here is where the milliseconds are appended.
  int length =
      std::snprintf(buffer, sizeof buffer, "-%02u-%02uT%02lld:%02lld:%02lld", date.month, date.day,
                    static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                    static_cast<long long>(secondOfDay % 60));
  if (millis != 0) {
    length += std::snprintf(buffer + length, sizeof buffer - static_cast<size_t>(length), ".%03lld",
                            static_cast<long long>(millis));
  }
  return YearText(date.year) + std::string(buffer, static_cast<size_t>(length)) + "Z";
}

}  // namespace kqzhost
