// Which file of an image or still-sequence footage item shows at a source time: the renderer
// draws that file, and render options at two times showing the same file give the same frame.
#pragma once

#include <cstddef>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/model/project.h"

namespace tessary::render {

// The index into item.files: 0 for a still image (and an empty sequence); for a still sequence
// floor(time x rate), held at the first image before time 0 and at the last after its end.
size_t FootageFileIndex(const model::Item& item, const Z_Time& source_time);

}  // namespace tessary::render
