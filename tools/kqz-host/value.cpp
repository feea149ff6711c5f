// Construction and member access of the JSON-shaped value.
#include "value.h"

namespace kqzhost {

// Builds values by kind and keeps object members in insertion order. Lookups and changes by key go
// through Position, which scans small objects and uses a hash index for larger ones. Set keeps
// that index in step with the member list.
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
  // The reference lasts only until a later Add makes the vector reallocate.
  return items.back();
}

namespace {
constexpr size_t kIndexFrom = 16;  // members; below that a scan is cheaper
}

size_t Value::Position(const std::string &key) const {
  // An empty index means that Set has not built one yet, so the members are scanned.
  if (!index_.empty()) {
    const auto found = index_.find(key);
    return found == index_.end() ? members.size() : found->second;
  }
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].first == key) return i;
  }
  return members.size();
}

void Value::Reserve(size_t count) {
  members.reserve(count);
  // Reserving adds no entries, so the index still counts as empty until Set fills it.
  if (count >= kIndexFrom) index_.reserve(count);
}

Value &Value::Set(const std::string &key, Value value) {
  const size_t at = Position(key);
  if (at < members.size()) {
    members[at].second = std::move(value);
    return members[at].second;
  }
  members.emplace_back(key, std::move(value));
  if (!index_.empty()) {
    // Position returned the old size, which is the new member's place.
    index_.emplace(key, at);
  } else if (members.size() >= kIndexFrom) {
    // The sixteenth member triggers indexing of all sixteen at once.
    for (size_t i = 0; i < members.size(); ++i) index_.emplace(members[i].first, i);
  }
  return members.back().second;
}

std::string Value::AddDistinct(const std::string &key, Value value) {
  std::string name = key;
  // With "a" and "a #2" taken, the next "a" becomes "a #3".
  for (int n = 2; Position(name) < members.size(); ++n) name = key + " #" + std::to_string(n);
  Set(name, std::move(value));
  return name;
}

const Value *Value::Find(const std::string &key) const {
  const size_t at = Position(key);
  return at < members.size() ? &members[at].second : nullptr;
}

}  // namespace kqzhost
