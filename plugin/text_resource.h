// Text resources of the plug-in's own module (type "txt"), found by name.
#pragma once

#include <sstream>
#include <string>

namespace pelagon {

class TextResource;
// Fills holder with the text of the resource: up to its first zero byte, also for its stream.
// An absent or empty resource gives an empty text.
void LoadTextResource(const char* name, TextResource* holder);

class TextResource {
 public:
  explicit TextResource(const char* name) { LoadTextResource(name, this); }
  const std::string& text() const { return text_; }
  std::istringstream& stream() { return stream_; }

 private:
  friend void LoadTextResource(const char* name, TextResource* holder);
  std::string text_;
  std::istringstream stream_;
};

}  // namespace pelagon
