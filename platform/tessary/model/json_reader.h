// A read cursor over a parsed JSON document that knows where it is (a JSON pointer) and turns
// every mismatch into a LoadError naming that place. Objects are checked for unknown keys, so a
// misspelt key is reported instead of silently ignored.
#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/tessary/qx_types.h"

namespace tessary::model {

class JsonNode {
 public:
  JsonNode(const nlohmann::json& value, std::string place, const std::string& file)
      : value_(value), place_(std::move(place)), file_(file) {}

  const nlohmann::json& value() const { return value_; }
  const std::string& place() const { return place_; }
  [[noreturn]] void Fail(const std::string& what) const;

  bool Has(const char* key) const;
  JsonNode Get(const char* key) const;                 // required member
  std::optional<JsonNode> Find(const char* key) const;  // optional member
  JsonNode At(size_t index) const;
  size_t Size() const;                                  // of an array
  void AllowOnly(std::initializer_list<const char*> keys) const;

  bool IsObject() const { return value_.is_object(); }
  bool IsArray() const { return value_.is_array(); }
  bool IsNumber() const { return value_.is_number(); }
  bool IsString() const { return value_.is_string(); }

  std::string String() const;
  std::string NonEmptyString() const;
  bool Bool() const;
  double Number() const;                                // finite
  double NumberIn(double low, double high) const;
  int32_t Int(int32_t low, int32_t high) const;
  // A time in seconds: a number, or a text "N/D" for an exact fraction.
  Z_Time Time(bool allow_negative = true) const;

  std::string OptString(const char* key, const std::string& fallback) const;
  bool OptBool(const char* key, bool fallback) const;

 private:
  const nlohmann::json& value_;
  std::string place_;
  const std::string& file_;
};

// Arrays and objects nest at most this deep in the host's JSON files (the outermost counts as 1).
constexpr int kMaxJsonDepth = 100;

// Parses a whole JSON file's text. A syntax error is a LoadError at its line and column with the
// parser's whole explanation; nesting deeper than kMaxJsonDepth is refused while parsing, at the
// JSON pointer of the first container too deep, so that no deeper document is ever built (copying
// or printing one recurses once per level). A key given twice in one object is refused at its
// pointer.
nlohmann::json ParseJsonText(const std::string& text, const std::string& file);

// The closest exact time to a number of seconds (denominators up to 1000000); QX_ERR_RANGE when
// it does not fit a 32-bit value. Exposed for tests.
bool SecondsToTime(double seconds, Z_Time* time);

}  // namespace tessary::model
