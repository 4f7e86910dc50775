// MP3::Encoder with the real core, checked by walking the frame headers and by ffmpeg and mpg123;
// and the mp3enc command on good and bad WAV files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mp3/front/mp3_encoder.h"

namespace {

struct Sink : MP3::IOutput {
  std::vector<uint8_t> bytes;
  int Write(const void* data, uint32_t* size) override {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + *size);
    return 0;
  }
};

std::vector<int16_t> tone(int32_t rate, int32_t channels, double seconds, double freq) {
  const auto n = static_cast<int32_t>(rate * seconds);
  std::vector<int16_t> x(static_cast<std::size_t>(n) * channels);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      x[static_cast<std::size_t>(i) * channels + c] =
          static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * freq * (c + 1) * i / rate)));
    }
  }
  return x;
}

std::vector<uint8_t> encode(int32_t rate, int32_t channels, int32_t bit_rate, const std::vector<int16_t>& pcm,
                            int* out_rate) {
  const int mode = 0;
  const short bytes = 2, format = 2;
  MP3::Encoder e(rate, bit_rate, channels, mode, bytes, format);
  *out_rate = e.OutputSampleRate();
  Sink sink;
  const std::size_t chunk = static_cast<std::size_t>(rate / 10) * channels;
  for (std::size_t at = 0; at < pcm.size(); at += chunk) {
    const auto size = static_cast<uint32_t>(std::min(chunk, pcm.size() - at) * 2);
    EXPECT_EQ(e.Encode(pcm.data() + at, &size, &sink), 0);
  }
  const uint32_t zero = 0;
  EXPECT_EQ(e.Encode(nullptr, &zero, &sink), 0);
  return sink.bytes;
}

struct Walk {
  int32_t frames = 0;
  std::vector<int32_t> sizes;
  bool ok = true;
};

// Walks the frames by their headers; every byte must belong to a frame.
Walk walk(const std::vector<uint8_t>& b) {
  static const int32_t v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int32_t v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int32_t rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  Walk w;
  std::size_t at = 0;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) {
      w.ok = false;
      return w;
    }
    const int32_t version_bits = (b[at + 1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int32_t v = version_bits == 3 ? 0 : (version_bits == 2 ? 1 : 2);
    const int32_t index = b[at + 2] >> 4;
    const int32_t rate = rates[v][(b[at + 2] >> 2) & 3];
    const int32_t padding = (b[at + 2] >> 1) & 1;
    const int32_t kbps = v == 0 ? v1[index] : v2[index];
    const int32_t size = (v == 0 ? 144 : 72) * kbps * 1000 / rate + padding;
    w.sizes.push_back(size);
    ++w.frames;
    at += static_cast<std::size_t>(size);
  }
  w.ok = w.ok && at == b.size();
  return w;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "popen failed";
  char buf[4096];
  std::size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

struct Case {
  int32_t rate, channels, bit_rate;
  int32_t out_rate, frame_bytes;
};

class EncoderE2e : public ::testing::TestWithParam<Case> {};

TEST_P(EncoderE2e, TenSecondsGiveTheImpliedFramesAndDecodeCleanly) {
  const Case c = GetParam();
  const auto pcm = tone(c.rate, c.channels, 10.0, 440.0);
  int out_rate = 0;
  const auto bytes = encode(c.rate, c.channels, c.bit_rate, pcm, &out_rate);
  EXPECT_EQ(out_rate, c.out_rate);
  const Walk w = walk(bytes);
  ASSERT_TRUE(w.ok);
  // No padding, a table bit rate: every frame the same size.
  for (const int32_t s : w.sizes) EXPECT_EQ(s, c.frame_bytes);
  // Every input sample plus the 1201 of the core's delay (and the resampler's) is framed, no more.
  const int32_t per_frame = out_rate >= 32000 ? 1152 : 576;
  const double coded = 10.0 * out_rate + 1201;
  EXPECT_GE(w.frames * per_frame, coded);
  EXPECT_LT(w.frames * per_frame, coded + 2 * per_frame + 200);
  // CTest runs the cases side by side: every case needs a file of its own.
  const std::string path = testing::TempDir() + "front_e2e_" + std::to_string(c.rate) + "x" +
                           std::to_string(c.channels) + "at" + std::to_string(c.bit_rate) + "_" +
                           std::to_string(getpid()) + ".mp3";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(run("ffmpeg -v error -i " + path + " -f f32le - 2>&1 >/dev/null"), "");
  EXPECT_EQ(run("mpg123 -q -e f32 -s " + path + " 2>&1 >/dev/null"), "");
  // The decoder's output length is the frame count times the frame length.
  const std::string decoded = run("mpg123 -q -e f32 -s " + path + " 2>/dev/null");
  EXPECT_EQ(decoded.size(), static_cast<std::size_t>(w.frames) * per_frame * 4 * (c.channels));
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(ExporterCases, EncoderE2e,
                         ::testing::Values(Case{44100, 2, 192000, 44100, 626}, Case{22050, 1, 40000, 22050, 130},
                                           Case{11025, 2, 32000, 11025, 208},
                                           Case{44100, 1, 24000, 22050, 78},    // resampled 2:1 by the interpolator
                                           Case{22050, 2, 128000, 44100, 417}),  // upsampled by the converter
                         [](const auto& info) {
                           return std::to_string(info.param.rate) + "x" + std::to_string(info.param.channels) +
                                  "at" + std::to_string(info.param.bit_rate);
                         });

TEST(EncoderE2eTone, ResampledToneKeepsItsPitch) {
  // 440 Hz at 44100 Hz coded at 22050 Hz: the decoded tone is still 440 Hz, and strong.
  const auto pcm = tone(44100, 1, 3.0, 440.0);
  int out_rate = 0;
  const auto bytes = encode(44100, 1, 24000, pcm, &out_rate);
  const std::string path = testing::TempDir() + "front_e2e_pitch.mp3";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  const std::string raw = run("mpg123 -q -e f32 -s " + path + " 2>/dev/null");
  std::remove(path.c_str());
  const auto n = static_cast<int32_t>(raw.size() / 4);
  ASSERT_GT(n, 22050 * 2);
  const auto* y = reinterpret_cast<const float*>(raw.data());
  auto power_at = [&](double f) {
    double s = 0, c = 0;
    for (int32_t i = 11025; i < 11025 + 22050; ++i) {
      s += y[i] * std::sin(2 * M_PI * f * i / out_rate);
      c += y[i] * std::cos(2 * M_PI * f * i / out_rate);
    }
    return std::sqrt(s * s + c * c) / 22050 * 2;
  };
  EXPECT_NEAR(power_at(440.0), 12000.0 / 32768.0, 0.05);
  EXPECT_LT(power_at(880.0), 0.01);
}

TEST(Mp3encCommand, EncodesAGoodFileAndRefusesABadOne) {
  const std::string dir = testing::TempDir();
  const std::string wav = dir + "mp3enc_in.wav";
  const auto pcm = tone(22050, 1, 1.0, 440.0);
  {
    std::ofstream f(wav, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto data = static_cast<uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char*>(pcm.data()), data);
  }
  const std::string mp3 = dir + "mp3enc_out.mp3";
  EXPECT_EQ(std::system((std::string(MP3ENC_PATH) + " " + wav + " " + mp3 + " --bit-rate 40000 >/dev/null").c_str()), 0);
  EXPECT_EQ(run("ffmpeg -v error -i " + mp3 + " -f f32le - 2>&1 >/dev/null"), "");
  const std::string bad = dir + "mp3enc_bad.wav";
  std::ofstream(bad) << "this is not a wave file";
  const std::string message = run(std::string(MP3ENC_PATH) + " " + bad + " " + mp3 + " 2>&1; echo exit=$?");
  EXPECT_NE(message.find("not a RIFF WAVE file"), std::string::npos) << message;
  EXPECT_NE(message.find("exit=1"), std::string::npos) << message;
  std::remove(wav.c_str());
  std::remove(bad.c_str());
  std::remove(mp3.c_str());
}

}  // namespace
