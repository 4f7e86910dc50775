#include "platform/tessary/text/layout_cache.h"

#include <map>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/text/text_engine.h"

namespace tessary::text {
namespace {

struct Entry {
  Z_Time time{0, 1};
  LaidOutText laid_out;
};

class LayoutCache {
 public:
  LaidOutText At(const model::Layer& layer, const Z_Time& layer_time) {
    DropStale();
    model::TextDocument document = layer.text.At(layer_time);
    auto found = entries_.find(&layer);
    // The document is compared too, so a layer whose text changed in place is laid out anew.
    if (found != entries_.end() && model::CompareTimes(found->second.time, layer_time) == 0 &&
        found->second.laid_out.document == document)
      return found->second.laid_out;
    auto chars = std::make_shared<const std::vector<WRD_GridChar>>(LayOut(document));
    Entry& entry = entries_[&layer];
    entry.time = layer_time;
    entry.laid_out = LaidOutText{std::move(document), std::move(chars)};
    return entry.laid_out;
  }

 private:
  // Layers of another project may have the addresses of this one's.
  void DropStale() {
    const host::State& s = host::S();
    if (s.project.get() == project_ && s.project_generation == generation_) return;
    entries_.clear();
    project_ = s.project.get();
    generation_ = s.project_generation;
  }
  const model::Project* project_ = nullptr;
  uint64_t generation_ = 0;
  std::map<const model::Layer*, Entry> entries_;
};

}  // namespace

LaidOutText LaidOutAt(const model::Layer& layer, const Z_Time& layer_time) {
  static LayoutCache cache;
  return cache.At(layer, layer_time);
}

}  // namespace tessary::text
