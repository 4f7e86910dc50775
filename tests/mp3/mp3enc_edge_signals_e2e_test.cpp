// Signals at the edges of what the encoder meets, through the mp3enc command at every sample rate,
// channel count and bit rate the exporter's dialog offers (Auto and the multiples of 8192 bit/s
// inside the range of the settings table): stereo in anti-phase (the right channel the left one
// inverted, a tone on a DC offset, which intensity stereo below 96 kbit/s meets as bands that
// cancel), DC, silence, a full-scale square wave and full-scale noise. Each encode must end
// cleanly with nothing on the error stream (in the sanitizer tree a finding ends mp3enc there),
// and the stream must decode with ffmpeg and with mpg123 without a message.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mp3/front/settings_table.h"
#include "tests/mp3/support/bitstream_decode.h"
#include "tests/mp3/support/command_line.h"

namespace {

using Folder = mp3::test::TempFolder;

enum class Signal { kAntiPhase, kDc, kSilence, kSquare, kNoise };

const char* Name(Signal s) {
  switch (s) {
    case Signal::kAntiPhase: return "AntiPhase";
    case Signal::kDc: return "Dc";
    case Signal::kSilence: return "Silence";
    case Signal::kSquare: return "FullScaleSquare";
    case Signal::kNoise: return "FullScaleNoise";
  }
  return "";
}

// One second of the signal, interleaved.
std::vector<int16_t> Samples(Signal s, int32_t rate, int32_t channels) {
  std::vector<int16_t> pcm(size_t(rate) * size_t(channels));
  std::mt19937 rng(uint32_t(rate + channels));
  std::uniform_int_distribution<int32_t> full(-32768, 32767);
  for (int32_t i = 0; i < rate; ++i) {
    const double t = double(i) / rate;
    for (int32_t c = 0; c < channels; ++c) {
      double v = 0;
      switch (s) {
        case Signal::kAntiPhase: v = (c == 0 ? 1 : -1) * (8000 + 12000 * std::sin(2 * M_PI * 1000 * t)); break;
        case Signal::kDc: v = 16000; break;
        case Signal::kSilence: v = 0; break;
        case Signal::kSquare: v = std::fmod(t * 441, 1.0) < 0.5 ? 32767 : -32768; break;
        case Signal::kNoise: v = full(rng); break;
      }
      pcm[size_t(i) * size_t(channels) + size_t(c)] = int16_t(v);
    }
  }
  return pcm;
}

// What the dialog offers for the rate and channel count: Auto (0) and the multiples of 8192 bit/s
// inside the settings table's range; Auto is the middle of the range raised to a multiple of 8000.
std::vector<int32_t> OfferedBitRates(int32_t rate, int32_t channels, int32_t* automatic) {
  const MP3::SettingsTable table;
  MP3::SettingsTable::Range range{0, 0};
  bool found = false;
  table.Lookup(rate, channels, range, found);
  std::vector<int32_t> rates;
  if (!found) return rates;
  *automatic = (((range.first + range.second) / 2 - 1) / 8000 + 1) * 8000;
  rates.push_back(*automatic);
  for (int32_t r = ((range.first - 1) / 8192 + 1) * 8192; r <= (range.second / 8192) * 8192; r += 8192) {
    rates.push_back(r);
  }
  return rates;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sample rate of the first frame header (0 when the stream does not start with one).
int32_t StreamRate(const std::vector<uint8_t>& b) {
  if (b.size() < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return 0;
  const int32_t version = (b[1] >> 3) & 3, index = (b[2] >> 2) & 3;
  static const int32_t kRates[3] = {44100, 48000, 32000};
  return index == 3 ? 0 : kRates[index] >> (version == 3 ? 0 : (version == 2 ? 1 : 2));
}

struct Case {
  Signal signal;
  int32_t rate, channels;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(Name(info.param.signal)) + "_" + std::to_string(info.param.rate) + "Hz_" +
         (info.param.channels == 1 ? "Mono" : "Stereo");
}

class EdgeSignals : public ::testing::TestWithParam<Case> {};

TEST_P(EdgeSignals, EncodeCleanlyAtEveryOfferedBitRateAndDecodeWithoutAMessage) {
  const Case c = GetParam();
  Folder folder("mp3enc-edges");
  ASSERT_FALSE(folder.path.empty());
  const std::string wav = folder.File("in.wav"), mp3 = folder.File("out.mp3");
  mp3::test::write_wav16(wav, c.rate, c.channels, Samples(c.signal, c.rate, c.channels));
  int32_t automatic = 0;
  const std::vector<int32_t> bit_rates = OfferedBitRates(c.rate, c.channels, &automatic);
  ASSERT_FALSE(bit_rates.empty());
  for (const int32_t bit_rate : bit_rates) {
    SCOPED_TRACE(testing::Message() << bit_rate << " bit/s" << (bit_rate == automatic ? " (Auto)" : ""));
    const std::string errors = mp3::test::command_output("'" + std::string(MP3ENC_PATH) + "' '" + wav + "' '" + mp3 +
                                                         "' --bit-rate " + std::to_string(bit_rate) +
                                                         " 2>&1 >/dev/null; echo exit=$?");
    ASSERT_EQ(errors, "exit=0\n");
    const std::vector<uint8_t> stream = ReadBytes(mp3);
    const int32_t out_rate = StreamRate(stream);
    ASSERT_GT(out_rate, 0);
    const bitstream_test::Decoded by_mpg123 = bitstream_test::decode_mpg123(stream);
    EXPECT_EQ(by_mpg123.exit_code, 0);
    EXPECT_EQ(by_mpg123.messages, "");
    EXPECT_GE(by_mpg123.samples.size(), size_t(out_rate) * size_t(c.channels)) << "a second of sound or more";
    // Debian's ffmpeg decodes 24000 Hz with a wrong band table; mpg123 covers that rate.
    if (out_rate != 24000) {
      const bitstream_test::Decoded by_ffmpeg = bitstream_test::decode_ffmpeg(stream);
      EXPECT_EQ(by_ffmpeg.exit_code, 0);
      EXPECT_EQ(by_ffmpeg.messages, "");
    }
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Signal s : {Signal::kAntiPhase, Signal::kDc, Signal::kSilence, Signal::kSquare, Signal::kNoise})
    for (const int32_t rate : {11025, 22050, 44100})
      for (const int32_t channels : {1, 2})
        if (s != Signal::kAntiPhase || channels == 2) cases.push_back({s, rate, channels});  // anti-phase needs two
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Exporter, EdgeSignals, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
