#pragma once
// What the tests of the mp3enc command share: a folder of their own, a WAV file to feed the
// command and a shell command's output.
#include <cstdint>
#include <string>
#include <vector>

namespace mp3::test {

// A new folder under the system's temporary folder, named from `prefix`, removed with all it holds
// when the object goes; `path` is empty when none could be made.
struct TempFolder {
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// Interleaved samples, `channels` to a frame, at `rate` frames per second.
void write_wav16(const std::string& path, int32_t rate, int32_t channels, const std::vector<int16_t>& pcm);
// What a shell command line writes to its standard output.
std::string command_output(const std::string& command);

}  // namespace mp3::test
