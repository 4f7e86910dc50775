// Ancillary data read back out of the frames by a reader of the stream layout: the main data of
// each frame (found through main_data_begin and the part2_3_length values) ends with its ancillary
// bytes, after the granules and the zero stuffing. In mode 1 they are one packet (0xA5, its length
// in bytes, the data, a checksum of the bytes before it). What the core tells the caller it sent
// must be exactly what the frames carry, in order; a rate whose packets would outgrow their length
// byte is refused at open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mp3/front/core_api.h"
#include "tests/mp3/support/bitstream_parse.h"
#include "tests/mp3/support/core_encode.h"

namespace mp3 {
namespace {

// Per frame, the bytes of its main data after the last granule's data: stuffing zeros, then the
// ancillary bytes. `last` marks the final frame, whose main data has no successor to end it.
struct Region {
  std::vector<uint8_t> bytes;
  bool last = false;
};

std::vector<Region> ancillary_regions(const std::vector<uint8_t>& stream, std::string* error) {
  const std::vector<bitstream_test::ParsedFrame> frames = bitstream_test::parse_frames(stream, error);
  std::vector<uint8_t> main;             // every frame's slot after header, CRC and side information
  std::vector<int64_t> begin, data_end;  // per frame: where its main data starts and its granules end (bits)
  for (const auto& f : frames) {
    const bool mpeg1 = f.version_index == 0;
    const int32_t side = mpeg1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
    const int32_t head = 4 + (f.protection == 0 ? 2 : 0) + side;
    const int64_t start = int64_t(main.size()) - f.main_data_begin;
    int64_t bits = 0;
    for (int32_t g = 0; g < f.granules; ++g)
      for (int32_t ch = 0; ch < f.channels; ++ch) bits += f.gr[g][ch].part2_3_length;
    begin.push_back(start);
    data_end.push_back(8 * start + bits);
    main.insert(main.end(), stream.begin() + f.offset + head, stream.begin() + f.offset + f.length);
  }
  std::vector<Region> regions;
  for (size_t i = 0; i < frames.size(); ++i) {
    const int64_t from = (data_end[i] + 7) / 8;
    const int64_t to = i + 1 < frames.size() ? begin[i + 1] : int64_t(main.size());
    Region r;
    r.last = i + 1 == frames.size();
    if (from > to || to > int64_t(main.size())) {
      *error = "frame " + std::to_string(i) + ": granule data runs past the next frame's main data";
      return {};
    }
    r.bytes.assign(main.begin() + from, main.begin() + to);
    regions.push_back(r);
  }
  return regions;
}

struct Carried {
  std::vector<uint8_t> bytes;
  int32_t largest_packet = 0;
};

// Mode 1: after the zero stuffing, one packet that ends the frame's main data.
Carried read_packets(const std::vector<Region>& regions, std::string* error) {
  Carried c;
  for (size_t i = 0; i < regions.size(); ++i) {
    const std::vector<uint8_t>& b = regions[i].bytes;
    size_t at = 0;
    while (at < b.size() && b[at] == 0) ++at;
    if (at == b.size()) continue;  // no packet in this frame
    const std::string where = "frame " + std::to_string(i) + ": ";
    if (b[at] != 0xA5 || at + 4 > b.size()) {
      *error = where + "no packet marker after the stuffing";
      return c;
    }
    const size_t n = b[at + 1];
    if (n < 4 || at + n > b.size() || (!regions[i].last && at + n != b.size())) {
      *error = where + "packet length " + std::to_string(n) + " does not end the main data";
      return c;
    }
    uint32_t sum = 0;
    for (size_t k = 0; k + 1 < n; ++k) sum += b[at + k];
    if (uint8_t(sum) != b[at + n - 1]) {
      *error = where + "bad packet checksum";
      return c;
    }
    c.bytes.insert(c.bytes.end(), b.begin() + int64_t(at) + 2, b.begin() + int64_t(at + n - 1));
    c.largest_packet = std::max(c.largest_packet, int32_t(n));
  }
  return c;
}

// Mode 0: the raw bytes after the stuffing (the source bytes here are never 0).
Carried read_raw(const std::vector<Region>& regions) {
  Carried c;
  for (const Region& r : regions) {
    size_t at = 0;
    while (at < r.bytes.size() && r.bytes[at] == 0) ++at;
    c.bytes.insert(c.bytes.end(), r.bytes.begin() + int64_t(at), r.bytes.end());
  }
  return c;
}

struct Sent {
  std::vector<uint8_t> mp3;
  int32_t told = 0;  // bytes the core said it sent
};

// Encodes `seconds` of a tone with noise while offering the source's unsent bytes every call, as a
// caller would: the pending count the core lowers says where the unsent bytes start.
Sent encode_with_ancillary(const CoreSettings& s, const std::vector<uint8_t>& source, double seconds) {
  Sent out;
  CoreHandle h = nullptr;
  if (core_api_open(&h, &s) != 0) return out;
  CoreInfo info{};
  core_api_info(h, &info);
  const int32_t ch = s.input_channels;
  const int64_t frames = int64_t(seconds * s.sample_rate) + info.delay;
  std::vector<float> granule(size_t(576) * size_t(ch));
  std::vector<uint8_t> buffer(size_t(info.min_output_bytes));
  int32_t pending = int32_t(source.size()), marker = 0, produced = 0, result = 0;
  uint32_t noise = 7;
  for (int64_t at = 0; result != -2; at += 576) {
    int32_t count = 0;
    if (at < frames) {
      count = 576 * ch;
      for (int32_t i = 0; i < 576; ++i)
        for (int32_t c = 0; c < ch; ++c) {
          noise = noise * 1664525u + 1013904223u;
          const double t = double(at + i) / s.sample_rate;
          const double tone = 6000 * std::sin(2 * M_PI * 500 * t) + int32_t(noise >> 20) - 2048;
          granule[size_t(i * ch + c)] = at + i < frames - info.delay ? float(tone) : 0.0f;
        }
    }
    const uint8_t* unsent = source.data() + (source.size() - size_t(pending));
    result = core_api_encode_granule(h, count > 0 ? granule.data() : nullptr, count, buffer.data(),
                                     int32_t(buffer.size()), &produced, unsent, &pending, &marker);
    if (result != 0 && result != -2) break;
    out.mp3.insert(out.mp3.end(), buffer.begin(), buffer.begin() + produced);
  }
  core_api_close(h);
  out.told = int32_t(source.size()) - pending;
  return out;
}

CoreSettings ancillary_settings(int32_t rate, int32_t bit_rate, int32_t channels, int32_t mode, int32_t anc_rate) {
  CoreSettings s = test::core_front_settings(rate, bit_rate, channels);
  s.ancillary_mode = mode;
  s.ancillary_bit_rate = anc_rate;
  return s;
}

std::vector<uint8_t> source_bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(1 + (i * 7 + i / 251) % 255);  // never 0
  return v;
}

TEST(BitstreamAncillary, WhatTheCallerIsToldIsWhatTheFramesCarry) {
  core_api_init(kCoreInterfaceVersion, nullptr);
  struct Case {
    const char* name;
    int32_t rate, bit_rate, channels, mode, anc_rate, bytes, largest_packet;
    double seconds;
  } const cases[] = {
      // 4000 bit/s at 22050 Hz: 13 bytes a frame in packets of 16.
      {"packets at 22050 Hz", 22050, 32000, 1, 1, 4000, 1000, 16, 2.5},
      {"packets at 11025 Hz", 11025, 24000, 1, 1, 2000, 600, 0, 4.0},
      {"packets in two-granule frames", 44100, 128000, 2, 1, 8000, 1500, 0, 2.0},
      // The largest packet a length byte can state: 255 bytes, 252 of them data.
      {"longest packets", 22050, 160000, 2, 1, 77481, 6000, 255, 1.2},
      {"raw bytes", 22050, 32000, 1, 0, 4000, 1000, 0, 3.0},
      // Ancillary data that fills the main data of every 26-byte frame at 8000 bit/s.
      {"raw bytes filling the frames", 22050, 8000, 1, 0, 3982, 1000, 0, 2.5},
      {"packets filling the frames", 22050, 8000, 1, 1, 3063, 700, 13, 2.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<uint8_t> source = source_bytes(size_t(k.bytes));
    const Sent sent = encode_with_ancillary(ancillary_settings(k.rate, k.bit_rate, k.channels, k.mode, k.anc_rate),
                                            source, k.seconds);
    ASSERT_FALSE(sent.mp3.empty());
    std::string error;
    const std::vector<Region> regions = ancillary_regions(sent.mp3, &error);
    ASSERT_EQ(error, "");
    const Carried carried = k.mode == 1 ? read_packets(regions, &error) : read_raw(regions);
    ASSERT_EQ(error, "");
    EXPECT_EQ(sent.told, k.bytes) << "the stream is long enough for every byte";
    ASSERT_EQ(int32_t(carried.bytes.size()), sent.told);
    EXPECT_TRUE(std::equal(carried.bytes.begin(), carried.bytes.end(), source.begin())) << "in the source's order";
    if (k.largest_packet != 0) {
      EXPECT_EQ(carried.largest_packet, k.largest_packet);
    }
  }
}

TEST(BitstreamAncillary, PacketsALengthByteCannotStateAreRefusedAtOpen) {
  core_api_init(kCoreInterfaceVersion, nullptr);
  CoreHandle h = nullptr;
  // 77482 bit/s at 22050 Hz would make packets of 256 bytes; 100000 bit/s of 332.
  for (const int32_t anc_rate : {77482, 100000}) {
    const CoreSettings s = ancillary_settings(22050, 160000, 2, 1, anc_rate);
    EXPECT_EQ(core_api_open(&h, &s), 1) << anc_rate;
    EXPECT_EQ(h, nullptr);
    core_api_close(h);
  }
  // Raw bytes have no length byte: the same rate opens.
  const CoreSettings raw = ancillary_settings(22050, 160000, 2, 0, 77482);
  ASSERT_EQ(core_api_open(&h, &raw), 0);
  core_api_close(h);
}

TEST(BitstreamAncillary, RatesTheFramesCannotCarryAreRefusedAtOpen) {
  core_api_init(kCoreInterfaceVersion, nullptr);
  // At 22050 Hz and 8000 bit/s a frame has 13 bytes of main data: 3982 bit/s of raw bytes fill
  // them, 4289 bit/s would need 14; in packets the three framing bytes count too.
  const struct {
    int32_t mode, anc_rate, result;
  } cases[] = {{0, 3982, 0}, {0, 4289, 1}, {1, 3063, 0}, {1, 3446, 1}};
  for (const auto& k : cases) {
    CoreHandle h = nullptr;
    const CoreSettings s = ancillary_settings(22050, 8000, 1, k.mode, k.anc_rate);
    EXPECT_EQ(core_api_open(&h, &s), k.result) << k.mode << " " << k.anc_rate;
    core_api_close(h);
  }
}

}  // namespace
}  // namespace mp3
