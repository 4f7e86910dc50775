/*
 * Fetches a text layer's character grid from the host and, while a TextGridScope is open, keeps it
 * so that repeated requests share one copy. The list is a plain global without a lock, so scopes
 * and lookups belong on one thread.
 */
#include "plugin/text/text_grids.h"

#include "plugin/suite_table.h"

namespace pelagon {
namespace {

struct KeptGrid {
  // Compared by address, so the layer must stay alive while the scope is open.
  const ORB_TextLayer* layer;
  Z_Time layer_time;
  std::shared_ptr<const IndexedTextGrid> grid;
};

// The grids of the open scope; null outside one. A frame holds few text layers, so a short list.
std::vector<KeptGrid>* gKept = nullptr;

std::shared_ptr<const IndexedTextGrid> NewGrid(const ORB_TextLayer& layer, const Z_Time& layer_time) {
  std::unique_ptr<WRD_TextGrid> grid;
  if (QXErr e = layer.GetTextGrid(layer_time, &grid)) throw QXErr{e};
  if (!grid) throw QXErr{kErrGeneric};
  return std::make_shared<const IndexedTextGrid>(std::move(grid));
}

}  // namespace

IndexedTextGrid::IndexedTextGrid(std::unique_ptr<WRD_TextGrid> grid) : grid_(std::move(grid)) {
  const int32_t count = grid_->NumChars();
  for (int32_t i = 0; i < count; ++i)
    if (grid_->GetChar(i).IsRenderable(false)) renderable_.push_back(i);
}

// If only characters 0 and 2 of three are renderable, 1 gives 2, and 2 gives -1.
int32_t IndexedTextGrid::IndexOf(int32_t n) const {
  return n >= 0 && n < RenderableCount() ? renderable_[static_cast<size_t>(n)] : -1;
}

TextGridScope::TextGridScope() : outermost_(gKept == nullptr) {
  if (outermost_) gKept = new std::vector<KeptGrid>;
}

// A nested scope leaves the list to the outermost one.
TextGridScope::~TextGridScope() {
  if (!outermost_) return;
  delete gKept;
  gKept = nullptr;
}

// Times match by value and scale, so 1/2 and 2/4 are fetched separately.
std::shared_ptr<const IndexedTextGrid> TextGridAt(const ORB_TextLayer& layer, const Z_Time& layer_time) {
  if (!gKept) return NewGrid(layer, layer_time);
  for (const KeptGrid& kept : *gKept)
    if (kept.layer == &layer && kept.layer_time.value == layer_time.value && kept.layer_time.scale == layer_time.scale)
      return kept.grid;
  std::shared_ptr<const IndexedTextGrid> grid = NewGrid(layer, layer_time);
  gKept->push_back(KeptGrid{&layer, layer_time, grid});
  return grid;
}

}  // namespace pelagon
