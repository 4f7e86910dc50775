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

// Builds the document from the parser's events, as nlohmann's own builder does, and refuses a
// container nested too deep the moment it opens, naming its place as a JSON pointer. (The
// library's callback parser would do the same but scans a container's elements at the end of each
// object in it, which makes long arrays of objects quadratic.)
class DocumentBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  using json = nlohmann::json;

  explicit DocumentBuilder(const std::string& file) : file_(file) {}

  json& root() { return root_; }
  // After a failed parse: the parser's explanation, and its position (bytes read) for syntax errors.
  const std::string& error() const { return error_; }
  bool syntax_error() const { return syntax_error_; }
  size_t error_byte() const { return error_byte_; }

  bool null() override { return Add(json(nullptr)); }
  bool boolean(bool value) override { return Add(json(value)); }
  bool number_integer(number_integer_t value) override { return Add(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Add(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Add(json(value)); }
  bool string(string_t& value) override { return Add(json(std::move(value))); }
  bool binary(binary_t& value) override { return Add(json(std::move(value))); }
  bool start_object(std::size_t) override { return OpenContainer(json::object()); }
  bool key(string_t& value) override {
    // The parser would keep the last value of a key given twice: which one the user meant is
    // theirs to say.
    const bool again = open_.back().value->contains(value);
    open_.back().key = std::move(value);
    if (again) throw LoadError(file_, Pointer(), "the key \"" + open_.back().key + "\" is given twice in this object");
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return OpenContainer(json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    error_ = e.what();
    syntax_error_ = e.id >= 100 && e.id < 200;
    error_byte_ = position;
    return false;
  }

 private:
  struct Level {
    json* value;
    size_t elements = 0;  // of an array, begun so far
    std::string key;      // of an object, the latest
  };

  // Places a value in the innermost open container (or as the root).
  bool Add(json&& value) {
    Place(std::move(value));
    return true;
  }

  // The address of the placed value stays valid while it is open, as nothing is added to its
  // parent meanwhile.
  json* Place(json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Level& parent = open_.back();
    if (parent.value->is_array()) {
      ++parent.elements;
      parent.value->push_back(std::move(value));
      return &parent.value->back();
    }
    json& slot = (*parent.value)[parent.key];
    slot = std::move(value);
    return &slot;
  }

  bool OpenContainer(json&& empty) {
    if (open_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
      if (!open_.empty() && open_.back().value->is_array()) ++open_.back().elements;
      throw LoadError(file_, Pointer(), "arrays and objects nest more than " + std::to_string(kMaxJsonDepth) +
                                            " levels deep here (the host reads at most " +
                                            std::to_string(kMaxJsonDepth) + ")");
    }
    json* value = Place(std::move(empty));
    open_.push_back({value, 0, {}});
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  std::string Pointer() const {
    std::string p;
    for (const Level& o : open_) p += "/" + (o.value->is_array() ? std::to_string(o.elements - 1) : EscapeKey(o.key));
    return p.empty() ? "/" : p;
  }

  const std::string& file_;
  json root_;
  std::vector<Level> open_;
  std::string error_;
  bool syntax_error_ = false;
  size_t error_byte_ = 0;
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
  DocumentBuilder builder(file);
  if (nlohmann::json::sax_parse(text, &builder)) return std::move(builder.root());
  if (!builder.syntax_error()) {
    // The parser reports a number too large for a double this way, without a position.
    throw LoadError(file, "/", "not valid JSON (" + builder.error() + ")");
  }
  // The parser's text is "[json.exception.parse_error.N] parse error at line L, column C: WHY";
  // WHY may itself hold ": " (it quotes what was last read). Its byte is one past the fault.
  const std::string& what = builder.error();
  const size_t head = what.find("parse error");
  const size_t colon = head == std::string::npos ? std::string::npos : what.find(": ", head);
  const size_t byte = builder.error_byte();
  throw LoadError(file, LineAndColumn(text, byte > 0 ? byte - 1 : 0),
                  "not valid JSON (" + (colon == std::string::npos ? what : what.substr(colon + 2)) + ")");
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
