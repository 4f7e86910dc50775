#include "platform/tessary/render/render_log.h"

namespace tessary::render {

void RenderLog::Approximated(const std::string& layer, const std::string& feature) {
  lines_.insert("layer \"" + layer + "\": " + feature + " drawn as the plain layer");
}

void RenderLog::NotDrawn(const std::string& layer, const std::string& what) {
  lines_.insert("layer \"" + layer + "\": " + what + " not drawn");
}

}  // namespace tessary::render
