// Reads what the host needs to know of a media file without decoding it: an image's size and
// kind (PNG or JPEG by its signature), a sound file's format (through libsndfile).
#pragma once

#include <cstdint>
#include <string>

#include "platform/tessary/model/project.h"

namespace tessary::model {

struct ImageInfo {
  uint32_t file_type = 0;   // QXGP_FileType_PNG or QXGP_FileType_JPEG
  int32_t width = 0, height = 0;
};

// Both throw std::runtime_error with a short reason ("not a PNG or JPEG image", ...).
ImageInfo ProbeImage(const std::string& path);
SoundInfo ProbeSound(const std::string& path);

}  // namespace tessary::model
