// Writes a localised string table resource (LSTR 5031) from a text file of one entry per line:
// a big-endian 32-bit count, the entries zero-terminated in index order, then one zero byte.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_lstr IN.txt OUT.lstr COUNT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const size_t count = std::stoul(argv[3]);
  if (lines.size() != count) {
    std::fprintf(stderr, "make_lstr: %s has %zu entries, not %zu\n", argv[1], lines.size(), count);
    return 1;
  }
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((count >> shift) & 0xFF));
  for (const auto& l : lines) out.append(l).push_back('\0');
  out.push_back('\0');
  std::ofstream file(argv[2], std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return file ? 0 : 1;
}
