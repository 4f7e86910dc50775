/*
 * Turns the text of a layout script into a tree of UI nodes and hands back the dialog inside it.
 * The lexer cuts the text into tokens on demand, the parser descends through nested nodes by
 * recursion, and MakeNode builds the object for each node once its closing brace has been read.
 * Nodes are therefore made from the innermost outwards. Any error leaves as a ScriptError carrying
 * a line number, and no partial tree is returned.
 */
#include <cctype>
#include <optional>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/mox/layout.h"
#include "platform/mox/utility.h"

namespace moxlyt {

ScriptError::ScriptError(int line, const std::string& what)
    : std::runtime_error("layout script, line " + std::to_string(line) + ": " + what), line_(line) {}

namespace {

using moxui::ui::UI_Node;

// For quoted values, text holds the content without quotes and with escapes resolved; kEnd carries
// an empty text.
struct Token {
  enum Kind { kWord, kText, kIdent, kNumber, kPunct, kEnd } kind;
  std::string text;
  int line;
};

class Lexer {
 public:
  explicit Lexer(std::string text) : s_(std::move(text)) {}

  Token Next() {
    SkipSpace();
    if (pos_ >= s_.size()) return {Token::kEnd, "", line_};
    const char c = s_[pos_];
    if (c == '{' || c == '}' || c == ':' || c == ',') {
      ++pos_;
      return {Token::kPunct, std::string(1, c), line_};
    }
    if (c == '"' || c == '\'') return Quoted(c);
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      const size_t start = pos_++;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
      const std::string t = s_.substr(start, pos_ - start);
      char* end = nullptr;
      // The whole run must be used up by strtod: "12px" stops at the p and is refused. An exponent
      // with a sign fails too, since the run of "1e-5" ends before the minus and leaves "1e".
      std::strtod(t.c_str(), &end);
      if (*end) throw ScriptError(line_, "\"" + t + "\" is not a number");
      return {Token::kNumber, t, line_};
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const size_t start = pos_;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
      return {Token::kWord, s_.substr(start, pos_ - start), line_};
    }
    throw ScriptError(line_, std::string("unexpected character '") + c + "'");
  }

 private:
  void SkipSpace() {
    while (pos_ < s_.size()) {
      if (s_[pos_] == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(s_[pos_]))) {
        ++pos_;
      } else if (s_.compare(pos_, 2, "//") == 0) {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  Token Quoted(char quote) {
    // Errors name the line on which the text began.
    const int line = line_;
    std::string out;
    ++pos_;
    while (pos_ < s_.size() && s_[pos_] != quote) {
      char c = s_[pos_++];
      if (c == '\n') throw ScriptError(line, "a text runs past the end of its line");
      // The backslash is dropped and the next character taken as it stands, so an escaped quote
      // does not close the text and \n gives a plain n.
      if (c == '\\' && pos_ < s_.size()) c = s_[pos_++];
      out += c;
    }
    if (pos_ >= s_.size()) throw ScriptError(line, "a text is not closed");
    ++pos_;
    return {quote == '"' ? Token::kText : Token::kIdent, out, line};
  }

  std::string s_;
  size_t pos_ = 0;
  int line_ = 1;
};

const std::set<std::string> kContainers = {"moxlyt_dialog", "mox_dialog", "mox_column", "mox_row", "mox_group_box"};
const std::set<std::string> kControls = {"mox_popup",        "mox_checkbox", "mox_hot_text_number",
                                         "mox_static_text",  "mox_button",   "mox_ok_cancel_row"};

// "$$$/Dialog/Accept=Yes" shows "Yes". The split is at the first equals sign, so the default text
// may contain others; a key without one is shown whole.
std::u16string Shown(const std::string& label) {
  std::string text = label;
  if (text.rfind("$$$/", 0) == 0)
    if (const size_t eq = text.find('='); eq != std::string::npos) text = text.substr(eq + 1);
  return moxcore::utility::UTF8ToUTF16(text);
}

// The fallback serves only a missing property. One that is present but does not start with a
// number, such as a bare word, gives 0.
double NumberProperty(const std::map<std::string, std::string>& props, const char* key, double fallback) {
  auto it = props.find(key);
  return it == props.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
}

// Returns a bare pointer that the caller must take into a RefPtr. An unknown kind throws before
// anything is allocated.
UI_Node* MakeNode(const std::string& kind, std::map<std::string, std::string>& props, int line) {
  const std::string id = props.count("identifier") ? props["identifier"] : "";
  UI_Node* node;
  using namespace moxui::controls;
  if (kind == "mox_dialog") node = new moxui::ui::UI_Dialog(kind, id);
  else if (kind == "mox_popup") node = new UI_Popup(kind, id);
  else if (kind == "mox_checkbox") node = new UI_Checkbox(kind, id);
  else if (kind == "mox_hot_text_number")
    node = new UI_HotTextNumber(kind, id, NumberProperty(props, "minValue", 0), NumberProperty(props, "maxValue", 100));
  else if (kind == "mox_static_text") node = new UI_StaticText(kind, id);
  else if (kind == "mox_button") node = new UI_Button(kind, id);
  else if (kContainers.count(kind) || kind == "mox_ok_cancel_row") node = new UI_Node(kind, id);
  else throw ScriptError(line, "unknown node kind \"" + kind + "\"");
  if (props.count("name")) node->set_label(Shown(props["name"]));
  node->properties() = props;
  // A script cannot put nodes in this row, because it counts as a control; its two buttons come
  // from here, with fixed identifiers.
  if (kind == "mox_ok_cancel_row") {
    auto* ok = new UI_Button("mox_button", "okButton");
    ok->set_label(u"OK");
    auto* cancel = new UI_Button("mox_button", "cancelButton");
    cancel->set_label(u"Cancel");
    node->AddChild(ok);
    node->AddChild(cancel);
  }
  return node;
}

// Recursive descent with one current token: tok_ is the next token not yet consumed, and the
// constructor reads the first. Each method leaves tok_ just past what it has accepted.
class Parser {
 public:
  explicit Parser(Lexer& lexer) : lexer_(lexer) { Advance(); }

  moxcore::RefPtr<UI_Node> ParseNode(int depth) {
    // Bounds the recursion, so that a deeply nested script gives an error instead of exhausting
    // the stack. The root is depth 0, so 65 levels are accepted.
    if (depth > 64) throw ScriptError(tok_.line, "nodes nest too deeply");
    if (tok_.kind != Token::kWord) throw ScriptError(tok_.line, "expected a node kind");
    const Token kind = tok_;
    Advance();
    Expect("{");
    std::map<std::string, std::string> props;
    // Children wait here because their parent is made only after its closing brace, when all its
    // properties are known.
    std::vector<moxcore::RefPtr<UI_Node>> children;
    while (!(tok_.kind == Token::kPunct && tok_.text == "}")) {
      // Names the line where the node was opened, as the end of the script would not show which
      // brace is missing.
      if (tok_.kind == Token::kEnd) throw ScriptError(kind.line, "the node \"" + kind.text + "\" is not closed");
      if (tok_.kind != Token::kWord) throw ScriptError(tok_.line, "expected a property or a node");
      const Token word = tok_;
      Advance();
      if (tok_.kind == Token::kPunct && tok_.text == ":") {
        Advance();
        if (tok_.kind == Token::kPunct || tok_.kind == Token::kEnd)
          throw ScriptError(tok_.line, "the property \"" + word.text + "\" has no value");
        // Only the token's text is kept, so 5 and "5" store the same value. emplace does not
        // overwrite, which is how a repeated name is noticed.
        if (!props.emplace(word.text, tok_.text).second)
          throw ScriptError(word.line, "the property \"" + word.text + "\" is given twice");
        Advance();
        // The comma is optional, and accepted only after a property; one that follows a child node
        // is an error.
        if (tok_.kind == Token::kPunct && tok_.text == ",") Advance();
      } else if (tok_.kind == Token::kPunct && tok_.text == "{") {
        // The word was really the child's kind and tok_ is already its brace. Stepping back makes
        // the word current again, and the child's first Advance then takes the brace from pushed_.
        Back(word);
        children.push_back(ParseNode(depth + 1));
      } else {
        throw ScriptError(word.line, "expected \":\" or \"{\" after \"" + word.text + "\"");
      }
    }
    Advance();
    const bool control = kControls.count(kind.text) > 0;
    if (control && !children.empty()) throw ScriptError(kind.line, "the control \"" + kind.text + "\" holds nodes");
    moxcore::RefPtr<UI_Node> node(MakeNode(kind.text, props, kind.line));
    for (auto& c : children) node->AddChild(c.get());
    return node;
  }

  void ExpectEnd() {
    if (tok_.kind != Token::kEnd) throw ScriptError(tok_.line, "text after the end of the script");
  }

 private:
  void Advance() {
    if (pushed_) {
      tok_ = *pushed_;
      pushed_.reset();
    } else {
      tok_ = lexer_.Next();
    }
  }
  // One token of look-back: a word followed by "{" starts a child node.
  void Back(const Token& word) {
    // There is room for one token, so Advance must consume it before Back is called again.
    pushed_ = tok_;
    tok_ = word;
  }
  void Expect(const char* punct) {
    if (tok_.kind != Token::kPunct || tok_.text != punct) throw ScriptError(tok_.line, std::string("expected \"") + punct + "\"");
    Advance();
  }

  Lexer& lexer_;
  Token tok_{Token::kEnd, "", 1};
  std::optional<Token> pushed_;
};

}  // namespace

moxcore::RefPtr<moxui::ui::UI_Dialog> ParseLayoutScript(std::istream& script) {
  std::ostringstream text;
  text << script.rdbuf();
  Lexer lexer(text.str());
  Parser parser(lexer);
  moxcore::RefPtr<UI_Node> root = parser.ParseNode(0);
  // A script is exactly one root node; a second one after it is refused.
  parser.ExpectEnd();
  if (root->kind() != "moxlyt_dialog") throw ScriptError(1, "a layout script starts with \"moxlyt_dialog\"");
  // Looks only at the root's direct children and takes the first dialog; one nested deeper is not
  // found.
  for (const auto& c : root->children())
    if (auto* dialog = dynamic_cast<moxui::ui::UI_Dialog*>(c.get())) {
      // The reference is taken before detaching, so that the dialog stays alive when its parent
      // lets go of it. Returning at once also avoids walking on through a child list that has just
      // changed.
      moxcore::RefPtr<moxui::ui::UI_Dialog> kept(dialog);
      dialog->DetachFromParent();  // the root goes away with this function
      return kept;
    }
  throw ScriptError(1, "the script holds no \"mox_dialog\"");
}

}  // namespace moxlyt
