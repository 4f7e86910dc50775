// What the header of a written movie says, for the command's own account of an export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessary::app {

// The frame count of an uncompressed SWF file ("FWS"); null when the file is none or is short.
std::optional<int32_t> MovieFrameCount(const std::string& path);

}  // namespace tessary::app
