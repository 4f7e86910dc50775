// A text layer laid out once per layer time and shared by everything that asks for it then: the
// exporter asks for the grid and the outlines once for every character, and laying the whole
// layer out each time made long texts take quadratic time.
#pragma once

#include <memory>
#include <vector>

#include "platform/tessary/mod_orb_text.h"
#include "platform/tessary/model/project.h"

namespace tessary::text {

struct LaidOutText {
  model::TextDocument document;                           // the layer's document at that time
  std::shared_ptr<const std::vector<WRD_GridChar>> chars;  // LayOut(document)
};

// The layer's document at layer_time and its characters. The last layout of each layer is kept
// and given again while the time and the document are the same; another project drops them all.
// Throws std::bad_alloc.
LaidOutText LaidOutAt(const model::Layer& layer, const Z_Time& layer_time);

}  // namespace tessary::text
