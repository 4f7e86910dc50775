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

// Limits of footage (docs/project-format.md), refused from the file's header before anything is
// decoded: an image's sides and area (the host holds a whole decoded frame of 4 bytes a pixel),
// and a sound's rate (the host's rate converter makes at most 192 output samples of one input
// sample, which serves every rate the host renders, up to 192000 Hz; and it reads a second of
// footage at once, at most 384000 samples a channel).
constexpr int32_t kMaxImageSide = 30000;
constexpr int64_t kMaxImagePixels = int64_t{8192} * 8192;
constexpr int32_t kMinSoundRate = 1000;
constexpr int32_t kMaxSoundRate = 384000;

// Why an image of this size cannot be footage ("has a size of ..."), in the form of ProbeImage's
// reasons; empty when it can. Decoders ask it again of the size they read.
std::string ImageSizeProblem(int64_t width, int64_t height);

// Both throw std::runtime_error with a short reason ("is not a PNG or JPEG image", ...) that
// follows the file's name.
ImageInfo ProbeImage(const std::string& path);
SoundInfo ProbeSound(const std::string& path);

// Why a path is no media file, in the same form ("does not exist", "is a folder, not a file",
// ...); empty for a regular file.
std::string NotAFileReason(const std::string& path);

}  // namespace tessary::model
