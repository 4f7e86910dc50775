// The plug-in property list (resource "PIPL" 16000): how the host learns a plug-in's kind, name,
// category, version and entry point without running it. Layout, little-endian: 16-bit version 1,
// 32-bit reserved 0, 32-bit property count; per property: vendor, key (four-char codes stored as
// 32-bit values), 32-bit id 0, 32-bit data length, the data padded to a multiple of 4 bytes.
// Texts (name, category) are a length byte and the characters; the entry point is zero-terminated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/tessary/entry.h"

namespace tessary {

struct PiplInfo {
  uint32_t kind = QXGP_PIPL_KIND_GENERAL;
  std::string name, category, entry_point;
  uint32_t version = 0x00010000;
  uint32_t flags = 0;
};

std::vector<unsigned char> EncodePipl(const PiplInfo& info);
// Null with the reason in *error when the bytes are no well-formed property list.
std::optional<PiplInfo> DecodePipl(const unsigned char* data, size_t size, std::string* error);

}  // namespace tessary
