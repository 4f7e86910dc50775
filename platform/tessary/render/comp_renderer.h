// The host's renderer: an item (solid, footage, composition) at a time as premultiplied ARGB
// pixels of the item's size, drawn with Cairo. Compositions draw their layers bottom to top with
// the layers' transforms, opacity, masks, transfer modes and track mattes.
#pragma once

#include "platform/tessary/model/project.h"
#include "platform/tessary/render/image.h"
#include "platform/tessary/render/render_log.h"

namespace tessary::render {

// time: the item's own time (a composition's time, a footage's source time). Footage that cannot
// be read renders transparent and is logged. Never throws for a bad file.
Image RenderItem(const model::Item& item, const Z_Time& time, RenderLog& log);

}  // namespace tessary::render
