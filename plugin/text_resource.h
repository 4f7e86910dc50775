// Text resources of the plug-in's own module (type "txt"), found by name.
#pragma once

#include <sstream>
#include <string>

namespace pelagon {

class TextResource {
 public:
  // An absent or empty resource gives an empty text.
  explicit TextResource(const char* name);
  const std::string& text() const { return text_; }
  std::istringstream& stream() { return stream_; }

 private:
  std::string text_;
  std::istringstream stream_;
};

}  // namespace pelagon
