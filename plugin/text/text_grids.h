// A text layer's grid at a layer time, with the grid index of every renderable character found in
// one walk. Every character item of a layer asks for its grid several times a frame; walking the
// grid from its start for each of them made long texts take quadratic time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tessary/mod_orb_text.h"

namespace pelagon {

class IndexedTextGrid {
 public:
  explicit IndexedTextGrid(std::unique_ptr<WRD_TextGrid> grid);
  const WRD_TextGrid& Grid() const { return *grid_; }
  int32_t RenderableCount() const { return static_cast<int32_t>(renderable_.size()); }
  // The grid index of renderable character n (0-based), -1 when there are fewer.
  int32_t IndexOf(int32_t n) const;

 private:
  std::unique_ptr<WRD_TextGrid> grid_;
  std::vector<int32_t> renderable_;
};

// While a scope lives (one frame pass), the grid of a layer at a layer time is asked of the host
// once and kept with its index; the host's project does not change within it. An inner scope
// shares the outer one's grids.
class TextGridScope {
 public:
  TextGridScope();
  ~TextGridScope();
  TextGridScope(const TextGridScope&) = delete;
  TextGridScope& operator=(const TextGridScope&) = delete;

 private:
  bool outermost_;
};

// The layer's grid at the layer time: the kept one inside a scope, else a new one. Throws the
// host's error code.
std::shared_ptr<const IndexedTextGrid> TextGridAt(const ORB_TextLayer& layer, const Z_Time& layer_time);

}  // namespace pelagon
