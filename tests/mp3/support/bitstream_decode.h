// Runs the black-box decoders (ffmpeg, mpg123) on a stream and collects their samples and
// messages. Temporaries live in a fresh directory that is removed afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bitstream_test {

struct Decoded {
  int exit_code = -1;
  std::string messages;  // what the decoder printed on its error stream
  std::vector<float> samples;
};

Decoded decode_ffmpeg(const std::vector<uint8_t>& mp3, bool crc_check = false);
// mpg123's own banner and progress lines are removed from `messages`.
Decoded decode_mpg123(const std::vector<uint8_t>& mp3);

}  // namespace bitstream_test
