#pragma once
// A test encoder around the analysis stages: the psychoacoustic model's spectrum quantised with one
// fixed step per channel and granule (all scalefactors zero, except the intensity positions of the
// right channel), Huffman-coded and formatted by the bitstream back end. It stands in for the rate
// loop so that a real decoder can check the analysis end to end.
#include <cstdint>
#include <string>
#include <vector>

#include "mp3/core/psy_config.h"

namespace mp3::test {

struct TestEncoding {
  std::vector<uint8_t> mp3;
  double spectral_snr_db = 0;  // over every quantised line of every granule
  int32_t short_granules = 0;
  int32_t intensity_granules = 0;
  int32_t frames = 0;
};

// pairs: interleaved stereo in the range of 16-bit samples. bits_per_channel: the most a channel's
// granule may take.
TestEncoding analysis_encode(const std::vector<float>& pairs, const PsySettings& settings, int32_t bitrate_index,
                             int32_t bits_per_channel);

// Runs a decoder on the stream ("mpg123" or "ffmpeg") and returns interleaved stereo floats in
// [-1, 1]; empty when the decoder failed or printed a message.
std::vector<float> analysis_decode(const std::vector<uint8_t>& mp3, const std::string& decoder);

}  // namespace mp3::test
