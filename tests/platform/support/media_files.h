// Small media files for the loader's tests: just enough of each format for the host to read its
// size or sound format.
#pragma once

#include <string>

namespace tessary::testing {

void WritePngHeader(const std::string& path, int width, int height);
void WriteJpegHeader(const std::string& path, int width, int height);
void WriteWav(const std::string& path, int rate, int channels, int frames);
// A new folder under the temporary directory ("tessary-media-XXXXXX"); it goes with everything
// in it when this does, also when the test fails.
class TempMediaFolder {
 public:
  TempMediaFolder();  // std::runtime_error when none can be made
  ~TempMediaFolder();
  TempMediaFolder(const TempMediaFolder&) = delete;
  TempMediaFolder& operator=(const TempMediaFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tessary::testing
