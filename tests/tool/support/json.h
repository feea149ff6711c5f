// The JSON reader of the tool's tests: parses the tool's output into a tree
// the tests can walk, independent of the tool's own writer.
#ifndef KQZ_TESTS_TOOL_JSON_H
#define KQZ_TESTS_TOOL_JSON_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testjson {

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0.0;
  std::string numberText;  // as written, so "2015.0" and "13" can be told apart
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;  // in document order

  bool IsNull() const { return kind == Kind::kNull; }
  // The member `key`; a static null when absent, so lookups chain.
  const Json &operator[](const std::string &key) const;
  const Json &operator[](size_t index) const;
  bool Has(const std::string &key) const;
};

struct ParseOutcome {
  bool ok = false;
  Json value;
  std::string error;  // with the byte offset
};

// The whole text must be one JSON value (surrounding white space allowed).
ParseOutcome Parse(const std::string &text);

}  // namespace testjson

#endif
