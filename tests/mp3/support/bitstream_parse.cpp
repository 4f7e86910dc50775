/*
 * Walks a stream of MPEG Layer III frames and reads each header, optional CRC word and side
 * information into a ParsedFrame. A fresh bit reader starts at each frame's first byte, and the
 * length worked out from the header leads to the next frame. The first failed check sets the error
 * and ends the walk, with the frames before it still returned. Main data is stepped over, not
 * decoded.
 */
#include "bitstream_parse.h"

namespace bitstream_test {

namespace {

struct BitReader {
  const uint8_t* p;
  int64_t pos = 0;
  uint32_t get(int n) {
    uint32_t v = 0;
    // Bits come most significant first and nothing checks the end of the buffer, so the caller
    // must know the bytes are there.
    for (int i = 0; i < n; ++i, ++pos) v = (v << 1) | ((p[pos >> 3] >> (7 - (pos & 7))) & 1);
    return v;
  }
};

const int32_t kBitrates[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                  {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
const int32_t kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

}  // namespace

std::vector<ParsedFrame> parse_frames(const std::vector<uint8_t>& bytes, std::string* error) {
  std::vector<ParsedFrame> frames;
  error->clear();
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 4) {
      *error = "truncated header at " + std::to_string(at);
      break;
    }
    BitReader r{bytes.data() + at};
    ParsedFrame f{};
    f.offset = int32_t(at);
    const uint32_t sync = r.get(11);
    const uint32_t version_bits = r.get(2);
    const uint32_t layer = r.get(2);
    if (sync != 0x7FF || version_bits == 1 || layer != 1) {
      *error = "bad header at " + std::to_string(at);
      break;
    }
    f.version_index = version_bits == 3 ? 0 : (version_bits == 2 ? 1 : 2);
    f.protection = int32_t(r.get(1));
    f.bitrate_index = int32_t(r.get(4));
    f.frequency_index = int32_t(r.get(2));
    f.padding = int32_t(r.get(1));
    r.get(1);
    f.mode = int32_t(r.get(2));
    f.mode_extension = int32_t(r.get(2));
    r.get(4);
    if (f.bitrate_index == 0 || f.bitrate_index == 15 || f.frequency_index == 3) {
      *error = "bad rate fields at " + std::to_string(at);
      break;
    }
    // Indices 0 and 15 were refused above, which keeps the lookup inside the 15 columns.
    const int32_t br = kBitrates[f.version_index == 0 ? 0 : 1][f.bitrate_index] * 1000;
    const int32_t sr = kRates[f.version_index][f.frequency_index];
    // The division drops the fraction: 128 kbit/s at 44100 Hz gives 144 * 128000 / 44100 = 417
    // bytes, or 418 with padding.
    f.length = (f.version_index == 0 ? 144 : 72) * br / sr + f.padding;
    if (at + size_t(f.length) > bytes.size()) {
      *error = "truncated frame at " + std::to_string(at);
      break;
    }
    // The shortest frame that gets here, 72 * 8000 / 24000 = 24 bytes, still holds the 4 header, 2
    // CRC and 17 side information bytes read at most for that version.
    f.crc = f.protection == 0 ? int32_t(r.get(16)) : -1;
    f.channels = f.mode == 3 ? 1 : 2;
    f.granules = f.version_index == 0 ? 2 : 1;
    const bool mpeg1 = f.version_index == 0;
    f.main_data_begin = int32_t(r.get(mpeg1 ? 9 : 8));
    r.get(mpeg1 ? (f.channels == 1 ? 5 : 3) : (f.channels == 1 ? 1 : 2));
    if (mpeg1) r.get(4 * f.channels);
    for (int g = 0; g < f.granules; ++g) {
      for (int ch = 0; ch < f.channels; ++ch) {
        ParsedChannel& c = f.gr[g][ch];
        c.part2_3_length = int32_t(r.get(12));
        c.big_values = int32_t(r.get(9));
        c.global_gain = int32_t(r.get(8));
        c.scalefac_compress = int32_t(r.get(mpeg1 ? 4 : 9));
        // Both branches take 22 bits, so the fields after them line up; what a branch does not
        // read keeps its zero.
        if (r.get(1)) {
          c.block_type = int32_t(r.get(2));
          r.get(1);
          c.table_select[0] = int32_t(r.get(5));
          c.table_select[1] = int32_t(r.get(5));
          r.get(9);
        } else {
          for (int i = 0; i < 3; ++i) c.table_select[i] = int32_t(r.get(5));
          c.region0_count = int32_t(r.get(4));
          c.region1_count = int32_t(r.get(3));
        }
        c.preflag = mpeg1 ? int32_t(r.get(1)) : 0;
        c.scalefac_scale = int32_t(r.get(1));
        c.count1_table = int32_t(r.get(1));
      }
    }
    frames.push_back(f);
    at += size_t(f.length);
  }
  return frames;
}

}  // namespace bitstream_test
