// Small media files for the loader's tests: just enough of each format for the host to read its
// size or sound format.
#pragma once

#include <string>

namespace tessary::testing {

void WritePngHeader(const std::string& path, int width, int height);
void WriteJpegHeader(const std::string& path, int width, int height);
void WriteWav(const std::string& path, int rate, int channels, int frames);
std::string MakeTempFolder();

}  // namespace tessary::testing
