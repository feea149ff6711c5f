// A JSON-shaped value: what the commands build, and what both printers render.
#ifndef KQZ_HOST_VALUE_H
#define KQZ_HOST_VALUE_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kqzhost {

struct Value {
  enum class Kind { kNull, kBool, kInteger, kReal, kString, kArray, kObject };

  Kind kind = Kind::kNull;
  bool boolean = false;
  int64_t integer = 0;
  double real = 0.0;
  std::string text;
  std::vector<Value> items;                            // kArray
  std::vector<std::pair<std::string, Value>> members;  // kObject, in insertion order; change through Set

  static Value Null() { return Value(); }
  static Value Bool(bool b);
  static Value Integer(int64_t i);
  static Value Real(double d);
  static Value String(std::string s);
  static Value Array();
  static Value Object();

  bool IsNull() const { return kind == Kind::kNull; }
  // Appends to an array.
  Value &Add(Value item);
  // Room for `count` members of an object, so a large one is built without regrowth.
  void Reserve(size_t count);
  // Sets a member of an object; a key set twice keeps its first place.
  Value &Set(const std::string &key, Value value);
  // Adds a member under `key`, or, when the object has one by that name
  // already, under "key #2", "key #3", ...: for names that are distinct in the
  // source but equal once shown (a lone surrogate shown as U+FFFD). Returns
  // the name used.
  std::string AddDistinct(const std::string &key, Value value);
  // The member named `key`, or null when absent (or not an object).
  const Value *Find(const std::string &key) const;

 private:
  // Member positions by key, kept once an object is large enough that a scan
  // would make building it quadratic (an info dictionary of 100,000 keys).
  std::unordered_map<std::string, size_t> index_;
  // The member's position, or members.size() when absent.
  size_t Position(const std::string &key) const;
};

}  // namespace kqzhost

#endif
