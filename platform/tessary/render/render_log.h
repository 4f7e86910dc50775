// What the renderer could not draw as the host would: it draws the plain layer instead and says
// so here, one line per layer and feature, so that a test or a user can see the difference
// (`tessary render` prints the lines; a render for a plug-in gives them as the host's warnings).
#pragma once

#include <map>
#include <set>
#include <string>

namespace tessary::render {

class RenderLog {
 public:
  void Approximated(const std::string& layer, const std::string& feature);
  void NotDrawn(const std::string& layer, const std::string& what);
  // A footage file that could not be decoded (it is also said as not drawn); why: what of it the
  // host does not read, empty for a file that is damaged or not of its kind.
  void Unreadable(const std::string& layer, const std::string& file, const std::string& why = "");
  // A layer the host cannot time at the frame (its layer time does not fit the host's times; the
  // host has told the user which): the frame cannot be drawn as it was made.
  void Untimed(const std::string& layer);
  bool HasUntimedLayers() const { return !untimed_.empty(); }
  void Merge(const RenderLog& other);
  const std::set<std::string>& Lines() const { return lines_; }
  const std::map<std::string, std::string>& UnreadableFiles() const { return unreadable_; }  // file: why

 private:
  std::set<std::string> lines_;  // a feature of a layer is said once, not once per frame
  std::map<std::string, std::string> unreadable_;
  std::set<std::string> untimed_;
};

}  // namespace tessary::render
