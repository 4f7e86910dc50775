// The length of one Layer III frame read from its header, so that stream blocks are cut at the
// frames the encoder really wrote (at a bit rate between the standard ones the encoder mixes two
// frame sizes).
#pragma once

#include <cstdint>

namespace pelagon {

// The frame's byte length and samples when bytes hold a complete, valid Layer III header with a
// bit rate index (not free format); 0 otherwise. size: the bytes available at header.
uint32_t Mp3FrameLength(const uint8_t* header, uint32_t size, uint32_t* samples);

}  // namespace pelagon
