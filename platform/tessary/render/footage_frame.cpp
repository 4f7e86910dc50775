#include "platform/tessary/render/footage_frame.h"

namespace tessary::render {

size_t FootageFileIndex(const model::Item& item, const Z_Time& source_time) {
  // One rule for every reader of a sequence: the frame the host's KEL module reports is the file drawn.
  return item.kind == model::Item::Kind::kStillSequence ? item.SequenceFrameAt(source_time) : 0;
}

}  // namespace tessary::render
