// Construction and member access of the JSON-shaped value.
#include "value.h"

namespace kqzhost {

Value Value::Bool(bool b) {
  Value v;
  v.kind = Kind::kBool;
  v.boolean = b;
  return v;
}

Value Value::Integer(int64_t i) {
  Value v;
  v.kind = Kind::kInteger;
  v.integer = i;
  return v;
}

Value Value::Real(double d) {
  Value v;
  v.kind = Kind::kReal;
  v.real = d;
  return v;
}

Value Value::String(std::string s) {
  Value v;
  v.kind = Kind::kString;
  v.text = std::move(s);
  return v;
}

Value Value::Array() {
  Value v;
  v.kind = Kind::kArray;
  return v;
}

Value Value::Object() {
  Value v;
  v.kind = Kind::kObject;
  return v;
}

Value &Value::Add(Value item) {
  items.push_back(std::move(item));
  return items.back();
}

Value &Value::Set(const std::string &key, Value value) {
  for (auto &member : members) {
    if (member.first == key) {
      member.second = std::move(value);
      return member.second;
    }
  }
  members.emplace_back(key, std::move(value));
  return members.back().second;
}

const Value *Value::Find(const std::string &key) const {
  for (const auto &member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

}  // namespace kqzhost
