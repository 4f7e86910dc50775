/*
 * Builds tiny PNG, JPEG and WAV files byte by byte and provides the temporary folder to put them
 * in. The writers collect the bytes in a vector, with Put handling the byte order, and Save writes
 * them out in one go. The image files stop after the header data and hold no pixels; the WAV file
 * is complete, with silent samples.
 */
#include "tests/platform/support/media_files.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace tessary::testing {
namespace {

// Appends the low bytes of x in the chosen order: 13 in four bytes is 0, 0, 0, 13 when big and 13,
// 0, 0, 0 when not.
void Put(std::vector<unsigned char>& v, uint32_t x, int bytes, bool big) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * (big ? bytes - 1 - i : i))));
}

void Save(const std::string& path, const std::vector<unsigned char>& v) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
}

}  // namespace

void WritePngHeader(const std::string& path, int width, int height) {
  std::vector<unsigned char> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Put(v, 13, 4, true);
  for (char c : std::string("IHDR")) v.push_back(static_cast<unsigned char>(c));
  Put(v, static_cast<uint32_t>(width), 4, true);
  Put(v, static_cast<uint32_t>(height), 4, true);
  v.insert(v.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour type, methods, CRC (not checked)
  Save(path, v);
}

void WriteJpegHeader(const std::string& path, int width, int height) {
  std::vector<unsigned char> v = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  // The segment length 11 counts itself: 2 + 1 + 2 + 2 + 1 + 3. Height comes before width, unlike
  // in PNG.
  v.insert(v.end(), {0xFF, 0xC0, 0, 11, 8});
  Put(v, static_cast<uint32_t>(height), 2, true);
  Put(v, static_cast<uint32_t>(width), 2, true);
  v.insert(v.end(), {1, 1, 0x11, 0, 0xFF, 0xD9});
  Save(path, v);
}

void WriteWav(const std::string& path, int rate, int channels, int frames) {
  const uint32_t data = static_cast<uint32_t>(frames * channels * 2);
  std::vector<unsigned char> v;
  for (char c : std::string("RIFF")) v.push_back(static_cast<unsigned char>(c));
  // The RIFF size leaves out its first 8 bytes: 44 - 8 = 36, plus the samples.
  Put(v, 36 + data, 4, false);
  for (char c : std::string("WAVEfmt ")) v.push_back(static_cast<unsigned char>(c));
  Put(v, 16, 4, false);
  Put(v, 1, 2, false);
  Put(v, static_cast<uint32_t>(channels), 2, false);
  Put(v, static_cast<uint32_t>(rate), 4, false);
  Put(v, static_cast<uint32_t>(rate * channels * 2), 4, false);
  Put(v, static_cast<uint32_t>(channels * 2), 2, false);
  Put(v, 16, 2, false);
  for (char c : std::string("data")) v.push_back(static_cast<unsigned char>(c));
  Put(v, data, 4, false);
  v.resize(v.size() + data, 0);
  Save(path, v);
}

TempMediaFolder::TempMediaFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-media-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable string.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempMediaFolder::~TempMediaFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tessary::testing
