/*
 * Gives command tests a temporary folder that deletes itself, a writer of 16-bit PCM WAV files and
 * the captured output of a shell command.
 */
#include "tests/mp3/support/command_line.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mp3::test {

TempFolder::TempFolder(const std::string& prefix) {
  // mkdtemp replaces the six X characters in place, so it needs a writable string that ends in
  // them.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void write_wav16(const std::string& path, int32_t rate, int32_t channels, const std::vector<int16_t>& pcm) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto data = static_cast<uint32_t>(pcm.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 100 stereo frames make 400 data bytes and a
  // size of 436.
  u32(36 + data);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  f.write("data", 4);
  u32(data);
  f.write(reinterpret_cast<const char*>(pcm.data()), data);
}

std::string command_output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "popen failed";
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace mp3::test
