// Rendering of CoreFoundation objects into the JSON-shaped value, by type.
#include "cf_render.h"

#include <cmath>
#include <ctime>
#include <vector>

#include "cf_ref.h"

namespace kqzhost {
namespace {

Value RenderNull(CFTypeRef) { return Value::Null(); }

Value RenderString(CFTypeRef object) { return Value::String(UTF8Of(static_cast<CFStringRef>(object))); }

Value RenderBoolean(CFTypeRef object) {
  return Value::Bool(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) != 0);
}

Value RenderNumber(CFTypeRef object) {
  const auto number = static_cast<CFNumberRef>(object);
  SInt64 integer = 0;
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

std::string DescriptionOf(CFTypeRef object) {
  CFOwned<CFStringRef> description(CFCopyDescription(object));
  return description ? UTF8Of(description.get()) : std::string();
}

Value RenderDictionary(CFTypeRef object) {
  const auto dictionary = static_cast<CFDictionaryRef>(object);
  const CFIndex count = CFDictionaryGetCount(dictionary);
  std::vector<const void *> keys(static_cast<size_t>(count));
  std::vector<const void *> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
  Value out = Value::Object();
  out.Reserve(static_cast<size_t>(count));
  for (CFIndex i = 0; i < count; ++i) {
    const bool stringKey = CFGetTypeID(keys[i]) == CFStringGetTypeID();
    const std::string key = stringKey ? UTF8Of(static_cast<CFStringRef>(keys[i])) : DescriptionOf(keys[i]);
    out.Set(key, RenderCFValue(values[i]));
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

struct TypeRenderer {
  CFTypeID (*typeID)(void);
  Value (*render)(CFTypeRef);
};

const TypeRenderer kRenderers[] = {
    {CFNullGetTypeID, RenderNull},     {CFStringGetTypeID, RenderString},
    {CFNumberGetTypeID, RenderNumber}, {CFBooleanGetTypeID, RenderBoolean},
    {CFArrayGetTypeID, RenderArray},   {CFDictionaryGetTypeID, RenderDictionary},
    {CFURLGetTypeID, RenderURL},       {CFDataGetTypeID, RenderData},
    {CFDateGetTypeID, RenderDate},
};

}  // namespace

Value RenderCFValue(CFTypeRef object) {
  if (object == nullptr) return Value::Null();
  const CFTypeID type = CFGetTypeID(object);
  for (const auto &renderer : kRenderers) {
    if (renderer.typeID() == type) return renderer.render(object);
  }
  return Value::String(DescriptionOf(object));
}

std::string UTF8Of(CFStringRef string) {
  if (string == nullptr) return {};
  const CFIndex length = CFStringGetLength(string);
  const CFRange whole = CFRangeMake(0, length);
  CFIndex size = 0;
  CFStringGetBytes(string, whole, kCFStringEncodingUTF8, '?', false, nullptr, 0, &size);
  std::string out(static_cast<size_t>(size), '\0');
  CFStringGetBytes(string, whole, kCFStringEncodingUTF8, '?', false, reinterpret_cast<UInt8 *>(out.data()),
                   size, &size);
  out.resize(static_cast<size_t>(size));
  return out;
}

std::string AbsoluteURLString(CFURLRef url) {
  if (url == nullptr) return {};
  CFOwned<CFURLRef> absolute(CFURLCopyAbsoluteURL(url));
  return UTF8Of(CFURLGetString(absolute ? absolute.get() : url));
}

std::string Base64Of(const unsigned char *bytes, size_t count) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < count; i += 3) {
    const size_t left = count - i;
    const uint32_t chunk = (uint32_t{bytes[i]} << 16) | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += left > 1 ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

std::string ISO8601Of(CFAbsoluteTime time) {
  const double sinceEpoch = time + kCFAbsoluteTimeIntervalSince1970;
  if (!std::isfinite(sinceEpoch)) return {};
  const double whole = std::floor(sinceEpoch);
  const auto millis = static_cast<int>(std::lround((sinceEpoch - whole) * 1000.0));
  const auto seconds = static_cast<time_t>(whole) + (millis == 1000 ? 1 : 0);
  std::tm parts{};
  if (gmtime_r(&seconds, &parts) == nullptr) return {};
  char buffer[40];
  size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &parts);
  if (millis != 0 && millis != 1000) {
    length += static_cast<size_t>(std::snprintf(buffer + length, sizeof buffer - length, ".%03d", millis));
  }
  return std::string(buffer, length) + "Z";
}

}  // namespace kqzhost
