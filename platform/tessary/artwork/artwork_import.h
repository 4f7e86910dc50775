// The host's importer of Drafton artwork footage: the operations of an artwork file drawn into a
// new display-list port of the graphics engine, which the host then keeps for the footage item
// (mod_dymp.h hands it out). The engine keeps artwork in page units with y growing upward from
// the bottom of the page; a file's operations are in its item's pixels, y growing downward from
// the top, so the recording begins with the flip from the one to the other.
#pragma once

#include <string>

#include "platform/broker/miv_types.h"
#include "platform/tessary/artwork/artwork.h"

namespace tessary::artwork {

// A new display-list port holding art on a page of page_height units (the item's height): the
// file's point (x, y) is the page's (x, page_height - y). One reference for the caller, or null
// with *error set when the engine refuses an operation.
MIVContainerHandle ImportArtwork(const Artwork& art, float page_height, std::string* error);

}  // namespace tessary::artwork
