#include "platform/tessary/render/footage_frame.h"

#include <algorithm>
#include <cmath>

namespace tessary::render {

size_t FootageFileIndex(const model::Item& item, const Z_Time& source_time) {
  if (item.kind != model::Item::Kind::kStillSequence || item.files.empty() || source_time.scale == 0) return 0;
  const double seconds = static_cast<double>(source_time.value) / source_time.scale;
  const double frame = std::floor(seconds * item.sequence_rate);
  // Compared as a double first: a frame number past the end must not overflow the conversion.
  if (!(frame > 0)) return 0;
  return std::min(item.files.size() - 1, static_cast<size_t>(std::min(frame, 1e9)));
}

}  // namespace tessary::render
