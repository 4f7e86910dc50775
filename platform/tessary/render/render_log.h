// What the renderer could not draw as the host would: it draws the plain layer instead and says
// so here, one line per layer and feature, so that a test or a user can see the difference
// (`tessary render` prints the lines; a render for a plug-in gives them as the host's warnings).
#pragma once

#include <set>
#include <string>

namespace tessary::render {

class RenderLog {
 public:
  void Approximated(const std::string& layer, const std::string& feature);
  void NotDrawn(const std::string& layer, const std::string& what);
  // A footage file that could not be decoded (it is also said as not drawn).
  void Unreadable(const std::string& layer, const std::string& file);
  void Merge(const RenderLog& other);
  const std::set<std::string>& Lines() const { return lines_; }
  const std::set<std::string>& UnreadableFiles() const { return unreadable_; }

 private:
  std::set<std::string> lines_;  // a feature of a layer is said once, not once per frame
  std::set<std::string> unreadable_;
};

}  // namespace tessary::render
