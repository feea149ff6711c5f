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
  // A new string of `count` units kept in the object's own allocation (one
  // allocation a string); the caller writes every unit through data().
  static String *Make(size_t count);
  static String *Make(std::u16string_view units);
  // Made by Make only; freed whole by the plain delete that fits its new.
  static void operator delete(void *memory) { ::operator delete(memory); }

  std::u16string_view units() const { return {Units(), size_}; }
  char16_t *data() { return Units(); }
  bool Equals(const Object &other) const override;
  CFHashCode Hash() const override;
  std::string Describe() const override;

  // A constant made from a C string keeps that text for CFStringGetCStringPtr.
  void SetConstantText(std::string text) { constantText_ = std::move(text); }
  const std::string &constantText() const { return constantText_; }

 private:
  explicit String(size_t count) : Object(StringTypeID()), size_(count) {}
  // The units follow the object; one more, zero, ends them.
  char16_t *Units() const { return reinterpret_cast<char16_t *>(const_cast<String *>(this) + 1); }

  size_t size_;
  std::string constantText_;
};

// The string behind `ref`, or null when `ref` is null or not a string.
const String *AsString(CFTypeRef ref);

// New +1 strings.
CFStringRef NewString(std::u16string_view units);
// Null when `text` is not well-formed UTF-8.
CFStringRef NewStringFromUtf8(std::string_view text);

// The UTF-8 form of a string; false (and `out` empty) when `ref` is not a
// string or holds an unpaired surrogate.
bool Utf8Of(CFStringRef ref, std::string *out);

}  // namespace cfstandin

#endif
