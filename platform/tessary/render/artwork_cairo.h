// Drafton artwork drawn by the renderer from the same operations the importer hands to the
// graphics engine, so a frame that holds artwork can be compared with what the exporter made of
// it. Alpha, blending modes and transparency groups are drawn as Cairo draws them (groups
// offscreen), patterns as repeated cells, text with the faces of artwork_fonts.h.
#pragma once

#include <cairo.h>

#include "platform/tessary/artwork/artwork.h"

namespace tessary::render {

// Draws art into c in the artwork's own units (one unit a pixel of the item). With wantedLayer
// at 0 or more, only what lies inside that layer (the n-th layer_begin / layer_end) is painted;
// the state operations outside it still apply, as they do when the exporter plays one layer.
void DrawArtwork(cairo_t* c, const artwork::Artwork& art, int32_t wantedLayer);

}  // namespace tessary::render
