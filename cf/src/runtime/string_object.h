// The stand-in's string object (UTF-16 units) and the helpers other parts of
// the stand-in use to make and read strings without counting public calls.
#ifndef CFSTANDIN_STRING_OBJECT_H
#define CFSTANDIN_STRING_OBJECT_H

#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace cfstandin {

CFTypeID StringTypeID();

class String final : public Object {
 public:
  explicit String(std::u16string units) : Object(StringTypeID()), units_(std::move(units)) {}

  const std::u16string &units() const { return units_; }
  bool Equals(const Object &other) const override;
  CFHashCode Hash() const override;
  std::string Describe() const override;

  // A constant made from a C string keeps that text for CFStringGetCStringPtr.
  void SetConstantText(std::string text) { constantText_ = std::move(text); }
  const std::string &constantText() const { return constantText_; }

 private:
  std::u16string units_;
  std::string constantText_;
};

// The string behind `ref`, or null when `ref` is null or not a string.
const String *AsString(CFTypeRef ref);

// New +1 strings.
CFStringRef NewString(std::u16string units);
// Null when `text` is not well-formed UTF-8.
CFStringRef NewStringFromUtf8(std::string_view text);

// The UTF-8 form of a string; false (and `out` empty) when `ref` is not a
// string or holds an unpaired surrogate.
bool Utf8Of(CFStringRef ref, std::string *out);

}  // namespace cfstandin

#endif
