/*
 * Collects the renderer's shortfalls in sets and a map, so repeats across frames collapse and
 * Merge can join logs in which the same entries occur.
 */
#include "platform/tessary/render/render_log.h"

namespace tessary::render {

void RenderLog::Approximated(const std::string& layer, const std::string& feature) {
  lines_.insert("layer \"" + layer + "\": " + feature + " drawn as the plain layer");
}

void RenderLog::NotDrawn(const std::string& layer, const std::string& what) {
  lines_.insert("layer \"" + layer + "\": " + what + " not drawn");
}

void RenderLog::Unreadable(const std::string& layer, const std::string& file, const std::string& why) {
  NotDrawn(layer, "unreadable footage");
  // emplace keeps an existing entry, so the first reason given for a file stands.
  unreadable_.emplace(file, why);
}

void RenderLog::Untimed(const std::string& layer) { untimed_.insert(layer); }

void RenderLog::Merge(const RenderLog& other) {
  lines_.insert(other.lines_.begin(), other.lines_.end());
  // Likewise, a file in both logs keeps this log's reason.
  unreadable_.insert(other.unreadable_.begin(), other.unreadable_.end());
  untimed_.insert(other.untimed_.begin(), other.untimed_.end());
}

}  // namespace tessary::render
