#include "platform/tessary/model/json_reader.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "platform/tessary/model/loader.h"

namespace tessary::model {
namespace {

std::string TypeName(const nlohmann::json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a text";
  if (v.is_array()) return "an array";
  return "an object";
}

// Keys of a JSON pointer escape "~" and "/".
std::string EscapeKey(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

// Where the parser is, as a JSON pointer, kept from its events.
class NestingGuard {
 public:
  explicit NestingGuard(const std::string& file) : file_(file) {}

  bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        ElementBegins();
        if (depth >= kMaxJsonDepth)
          throw LoadError(file_, Pointer(), "arrays and objects nest more than " + std::to_string(kMaxJsonDepth) +
                                                " levels deep here (the host reads at most " +
                                                std::to_string(kMaxJsonDepth) + ")");
        open_.push_back({event == Event::array_start, 0, {}});
        break;
      case Event::key:
        if (!open_.empty()) open_.back().key = parsed.get<std::string>();
        break;
      case Event::value:
        ElementBegins();
        break;
      case Event::object_end:
      case Event::array_end:
        if (!open_.empty()) open_.pop_back();
        break;
    }
    return true;
  }

 private:
  struct Open {
    bool array;
    size_t elements;  // of an array, begun so far
    std::string key;  // of an object, the latest
  };

  void ElementBegins() {
    if (!open_.empty() && open_.back().array) ++open_.back().elements;
  }

  std::string Pointer() const {
    std::string p;
    for (const Open& o : open_) p += "/" + (o.array ? std::to_string(o.elements - 1) : EscapeKey(o.key));
    return p.empty() ? "/" : p;
  }

  const std::string& file_;
  std::vector<Open> open_;
};

std::string LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

nlohmann::json ParseJsonText(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text, NestingGuard(file));
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's text is "[json.exception.parse_error.N] parse error at line L, column C: WHY";
    // WHY may itself hold ": " (it quotes what was last read). Its byte is one past the fault.
    const std::string what = e.what();
    const size_t head = what.find("parse error");
    const size_t colon = head == std::string::npos ? std::string::npos : what.find(": ", head);
    throw LoadError(file, LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0),
                    "not valid JSON (" + (colon == std::string::npos ? what : what.substr(colon + 2)) + ")");
  } catch (const nlohmann::json::exception& e) {
    // The parser reports a number too large for a double this way, without a position.
    throw LoadError(file, "/", std::string("not valid JSON (") + e.what() + ")");
  }
}

void JsonNode::Fail(const std::string& what) const { throw LoadError(file_, place_.empty() ? "/" : place_, what); }

bool JsonNode::Has(const char* key) const { return value_.is_object() && value_.contains(key); }

JsonNode JsonNode::Get(const char* key) const {
  if (!value_.is_object()) Fail("expected an object, found " + TypeName(value_));
  auto it = value_.find(key);
  if (it == value_.end()) Fail(std::string("the required key \"") + key + "\" is missing");
  return JsonNode(*it, place_ + "/" + EscapeKey(key), file_);
}

std::optional<JsonNode> JsonNode::Find(const char* key) const {
  if (!value_.is_object()) Fail("expected an object, found " + TypeName(value_));
  auto it = value_.find(key);
  if (it == value_.end()) return std::nullopt;
  return JsonNode(*it, place_ + "/" + EscapeKey(key), file_);
}

JsonNode JsonNode::At(size_t index) const {
  if (!value_.is_array() || index >= value_.size()) Fail("expected an array of more than " + std::to_string(index) + " elements");
  return JsonNode(value_[index], place_ + "/" + std::to_string(index), file_);
}

size_t JsonNode::Size() const {
  if (!value_.is_array()) Fail("expected an array, found " + TypeName(value_));
  return value_.size();
}

void JsonNode::AllowOnly(std::initializer_list<const char*> keys) const {
  if (!value_.is_object()) Fail("expected an object, found " + TypeName(value_));
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) Fail("unknown key \"" + it.key() + "\"");
  }
}

std::string JsonNode::String() const {
  if (!value_.is_string()) Fail("expected a text, found " + TypeName(value_));
  return value_.get<std::string>();
}

std::string JsonNode::NonEmptyString() const {
  std::string s = String();
  if (s.empty()) Fail("expected a non-empty text");
  return s;
}

bool JsonNode::Bool() const {
  if (!value_.is_boolean()) Fail("expected true or false, found " + TypeName(value_));
  return value_.get<bool>();
}

double JsonNode::Number() const {
  if (!value_.is_number()) Fail("expected a number, found " + TypeName(value_));
  const double d = value_.get<double>();
  if (!std::isfinite(d)) Fail("expected a finite number");
  return d;
}

double JsonNode::NumberIn(double low, double high) const {
  const double d = Number();
  if (!(d >= low && d <= high)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%g is out of range (%g to %g)", d, low, high);
    Fail(buf);
  }
  return d;
}

int32_t JsonNode::Int(int32_t low, int32_t high) const {
  const double d = NumberIn(low, high);
  if (d != std::floor(d)) Fail("expected a whole number");
  return static_cast<int32_t>(d);
}

bool SecondsToTime(double seconds, Z_Time* time) {
  if (!std::isfinite(seconds)) return false;
  // Continued fractions give the simplest fraction close to the number, so 0.2 becomes 1/5 and
  // 1/15 written with ten digits becomes 1/15 again.
  const double x = std::fabs(seconds);
  long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double rest = x;
  for (int i = 0; i < 40; ++i) {
    const double a = std::floor(rest);
    if (a > 4e9) break;
    const long long ai = static_cast<long long>(a);
    const long long p2 = ai * p1 + p0, q2 = ai * q1 + q0;
    if (q2 > 1000000) break;
    p0 = p1; q0 = q1; p1 = p2; q1 = q2;
    if (std::fabs(static_cast<double>(p1) / static_cast<double>(q1) - x) <= 1e-9 * std::max(1.0, x)) break;
    const double frac = rest - a;
    if (frac < 1e-12) break;
    rest = 1.0 / frac;
  }
  if (q1 == 0 || std::fabs(static_cast<double>(p1) / static_cast<double>(q1) - x) > 1e-6 * std::max(1.0, x)) return false;
  if (p1 > 0x7FFFFFFF) return false;
  time->value = static_cast<int32_t>(seconds < 0 ? -p1 : p1);
  time->scale = static_cast<uint32_t>(q1);
  return true;
}

Z_Time JsonNode::Time(bool allow_negative) const {
  Z_Time t{0, 1};
  if (value_.is_string()) {
    const std::string s = value_.get<std::string>();
    const size_t slash = s.find('/');
    char* end = nullptr;
    const long long num = std::strtoll(s.c_str(), &end, 10);
    bool ok = end != s.c_str() && (slash == std::string::npos ? *end == 0 : end == s.c_str() + slash);
    long long den = 1;
    if (ok && slash != std::string::npos) {
      const char* d = s.c_str() + slash + 1;
      den = std::strtoll(d, &end, 10);
      ok = end != d && *end == 0 && den > 0;
    }
    if (!ok || num < INT32_MIN || num > INT32_MAX || den > UINT32_MAX)
      Fail("expected a time: seconds as a number, or an exact fraction such as \"1/15\"");
    t = {static_cast<int32_t>(num), static_cast<uint32_t>(den)};
  } else {
    if (!value_.is_number()) Fail("expected a time in seconds, found " + TypeName(value_));
    if (!SecondsToTime(Number(), &t)) Fail("the time " + value_.dump() + " cannot be held exactly enough");
  }
  if (!allow_negative && t.value < 0) Fail("expected a time of 0 or more");
  return t;
}

std::string JsonNode::OptString(const char* key, const std::string& fallback) const {
  auto n = Find(key);
  return n ? n->String() : fallback;
}

bool JsonNode::OptBool(const char* key, bool fallback) const {
  auto n = Find(key);
  return n ? n->Bool() : fallback;
}

}  // namespace tessary::model
