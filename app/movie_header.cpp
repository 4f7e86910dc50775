#include "app/movie_header.h"

#include <fstream>
#include <vector>

namespace tessary::app {

std::optional<int32_t> MovieFrameCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Signature, version, length, then the frame rectangle of at most 17 bytes, rate and count.
  std::vector<unsigned char> head(8 + 17 + 4);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  const size_t got = static_cast<size_t>(in.gcount());
  if (got < 8 + 1 || head[0] != 'F' || head[1] != 'W' || head[2] != 'S') return std::nullopt;
  // The rectangle: 5 bits giving the field size, then four fields of that size, byte-aligned.
  const unsigned bits = head[8] >> 3;
  const size_t rect_bytes = (5 + 4 * bits + 7) / 8;
  const size_t count_at = 8 + rect_bytes + 2;
  if (got < count_at + 2) return std::nullopt;
  return static_cast<int32_t>(head[count_at] | head[count_at + 1] << 8);
}

}  // namespace tessary::app
