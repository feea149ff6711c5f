// The reader behind testjson::Parse: nlohmann-json's strict parser (RFC 8259:
// no trailing commas, no comments, UTF-8 checked, escapes decoded), read through
// its event interface so that the tree keeps each number as written and every
// member in document order; a name repeated within one object is an error.
#include "json.h"

#include <nlohmann/json.hpp>

namespace testjson {
namespace {

using Events = nlohmann::json_sax<nlohmann::json>;

class TreeBuilder : public Events {
 public:
  Json root;
  std::string error;

  bool null() override { return Add(Json()); }
  bool boolean(bool value) override {
    Json json;
    json.kind = Json::Kind::kBool;
    json.boolean = value;
    return Add(std::move(json));
  }
  bool number_integer(number_integer_t value) override {
    return Number(double(value), std::to_string(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Number(double(value), std::to_string(value));
  }
  bool number_float(number_float_t value, const string_t &text) override { return Number(value, text); }
  bool string(string_t &value) override {
    Json json;
    json.kind = Json::Kind::kString;
    json.text = std::move(value);
    return Add(std::move(json));
  }
  bool binary(binary_t &) override { return false; }  // only the binary formats have it
  bool start_object(std::size_t) override { return Open(Json::Kind::kObject); }
  // RFC 8259 leaves repeated names to the reader; ours refuses them, since a
  // reader that keeps the last one loses a member.
  bool key(string_t &value) override {
    for (const auto &member : open_.back().members) {
      if (member.first == value) {
        error = "repeated name in an object: " + value;
        return false;
      }
    }
    keys_.back() = std::move(value);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::Kind::kArray); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e) override {
    error = e.what();  // names the byte offset
    return false;
  }

 private:
  bool Number(double value, std::string text) {
    Json json;
    json.kind = Json::Kind::kNumber;
    json.number = value;
    json.numberText = std::move(text);
    return Add(std::move(json));
  }

  bool Open(Json::Kind kind) {
    open_.emplace_back();
    open_.back().kind = kind;
    keys_.emplace_back();
    return true;
  }

  bool Close() {
    Json done = std::move(open_.back());
    open_.pop_back();
    keys_.pop_back();
    return Add(std::move(done));
  }

  bool Add(Json value) {
    if (open_.empty()) {
      root = std::move(value);
    } else if (open_.back().kind == Json::Kind::kArray) {
      open_.back().items.push_back(std::move(value));
    } else {
      open_.back().members.emplace_back(std::move(keys_.back()), std::move(value));
    }
    return true;
  }

  std::vector<Json> open_;         // containers being read, innermost last
  std::vector<std::string> keys_;  // per open container: the key of the member that comes next
};

const Json &NullJson() {
  static const Json null;
  return null;
}

}  // namespace

const Json &Json::operator[](const std::string &key) const {
  for (const auto &member : members) {
    if (member.first == key) return member.second;
  }
  return NullJson();
}

const Json &Json::operator[](size_t index) const { return index < items.size() ? items[index] : NullJson(); }

bool Json::Has(const std::string &key) const {
  for (const auto &member : members) {
    if (member.first == key) return true;
  }
  return false;
}

ParseOutcome Parse(const std::string &text) {
  ParseOutcome outcome;
  TreeBuilder builder;
  outcome.ok = nlohmann::json::sax_parse(text, &builder);
  if (outcome.ok) {
    outcome.value = std::move(builder.root);
  } else {
    outcome.error = builder.error;
  }
  return outcome;
}

}  // namespace testjson
