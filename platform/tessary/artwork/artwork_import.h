// The host's importer of Drafton artwork footage: the operations of an artwork file drawn into a
// new display-list port of the graphics engine, which the host then keeps for the footage item
// (mod_dymp.h hands it out).
#pragma once

#include <string>

#include "platform/broker/miv_types.h"
#include "platform/tessary/artwork/artwork.h"

namespace tessary::artwork {

// A new display-list port holding art (one reference for the caller), or null with *error set
// when the engine refuses an operation.
MIVContainerHandle ImportArtwork(const Artwork& art, std::string* error);

}  // namespace tessary::artwork
