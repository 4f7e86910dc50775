// MP3::Encoder with the real core, checked by walking the frame headers and by ffmpeg and mpg123;
// and the mp3enc command on good and bad WAV files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "mp3/front/mp3_encoder.h"
#include "tests/mp3/support/command_line.h"

namespace {

// Encodes synthetic tones, either through MP3::Encoder in memory or through the mp3enc command on
// temporary WAV files, and checks the resulting streams. Samples go from tone() to encode(), which
// feeds them in pieces, ends with an empty call and collects the output in a Sink; walk() then
// checks the frame structure, and ffmpeg and mpg123 read the stream from a file. Both decoders
// must be installed, because the tests compare what they print. Tests delete their temporary files
// themselves.
struct Sink : MP3::IOutput {
  std::vector<uint8_t> bytes;
  // Takes every byte offered, leaves *size as it was and returns 0, so the encoder never meets a
  // short or failed write.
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
      // Channel c carries (c + 1) times the frequency, so a 440 Hz stereo tone has 880 Hz on the
      // right and the two channels differ.
      x[static_cast<std::size_t>(i) * channels + c] =
          static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * freq * (c + 1) * i / rate)));
    }
  }
  return x;
}

// Returns the whole stream and stores the coded rate, which may differ from the input rate, in
// *out_rate. The rate must be at least 10 Hz: the step is rate / 10 frames, and a step of 0 would
// never advance.
std::vector<uint8_t> encode(int32_t rate, int32_t channels, int32_t bit_rate, const std::vector<int16_t>& pcm,
                            int* out_rate) {
  const int mode = 0;
  const short bytes = 2, format = 2;
  MP3::Encoder e(rate, bit_rate, channels, mode, bytes, format);
  *out_rate = e.OutputSampleRate();
  Sink sink;
  const std::size_t chunk = static_cast<std::size_t>(rate / 10) * channels;
  for (std::size_t at = 0; at < pcm.size(); at += chunk) {
    // The size is in bytes, two per sample: at 22050 Hz mono a piece is 2205 samples or 4410
    // bytes, and the last one may be shorter.
    const auto size = static_cast<uint32_t>(std::min(chunk, pcm.size() - at) * 2);
    EXPECT_EQ(e.Encode(pcm.data() + at, &size, &sink), 0);
  }
  const uint32_t zero = 0;
  // The empty call ends the input and lets the encoder hand over what it still holds; without it
  // the end of the signal would be lost.
  EXPECT_EQ(e.Encode(nullptr, &zero, &sink), 0);
  return sink.bytes;
}

struct Walk {
  int32_t frames = 0;
  std::vector<int32_t> sizes;
  // Stays true for an empty stream too, so a caller that needs output must also look at the frame
  // count.
  bool ok = true;
};

// Walks the frames by their headers; every byte must belong to a frame.
Walk walk(const std::vector<uint8_t>& b) {
  // Layer III bit rates in kbit/s by header index: v1 for MPEG-1, v2 for both MPEG-2 and MPEG-2.5.
  static const int32_t v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int32_t v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int32_t rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  Walk w;
  std::size_t at = 0;
  while (at + 4 <= b.size()) {
    // The sync word is 11 set bits: the first byte and the top three bits of the second.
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
    // A frame holds 1152 samples in MPEG-1 and 576 otherwise; an eighth of that, 144 or 72, turns
    // bits per second into bytes per frame. For 192 kbit/s at 44100 Hz, 144 * 192000 / 44100
    // rounds down to 626, plus one byte if the padding bit is set.
    const int32_t size = (v == 0 ? 144 : 72) * kbps * 1000 / rate + padding;
    w.sizes.push_back(size);
    ++w.frames;
    at += static_cast<std::size_t>(size);
  }
  // Fails if a last frame runs past the end or if one to three stray bytes remain.
  w.ok = w.ok && at == b.size();
  return w;
}

struct Case {
  int32_t rate, channels, bit_rate;
  // What the encoder should choose: the coded rate, and the unpadded frame size at that rate. For
  // 24000 bit/s coded at 22050 Hz this is 72 * 24000 / 22050, rounded down to 78.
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
  // At 44100 Hz, coded is 442201, so these two bounds admit 384 to 386 frames of 1152 samples.
  EXPECT_GE(w.frames * per_frame, coded);
  EXPECT_LT(w.frames * per_frame, coded + 2 * per_frame + 200);
  // CTest runs the cases side by side: every case needs a file of its own.
  const std::string path = testing::TempDir() + "front_e2e_" + std::to_string(c.rate) + "x" +
                           std::to_string(c.channels) + "at" + std::to_string(c.bit_rate) + "_" +
                           std::to_string(getpid()) + ".mp3";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  // The order of the redirections matters: stderr goes to the captured pipe first and only then is
  // stdout discarded, so the string holds messages alone and must be empty.
  EXPECT_EQ(mp3::test::command_output("ffmpeg -v error -i " + path + " -f f32le - 2>&1 >/dev/null"), "");
  EXPECT_EQ(mp3::test::command_output("mpg123 -q -e f32 -s " + path + " 2>&1 >/dev/null"), "");
  // The decoder's output length is the frame count times the frame length.
  const std::string decoded = mp3::test::command_output("mpg123 -q -e f32 -s " + path + " 2>/dev/null");
  // Each decoded sample is a 4-byte float, one per channel.
  EXPECT_EQ(decoded.size(), static_cast<std::size_t>(w.frames) * per_frame * 4 * (c.channels));
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(ExporterCases, EncoderE2e,
                         ::testing::Values(Case{44100, 2, 192000, 44100, 626}, Case{22050, 1, 40000, 22050, 130},
                                           Case{11025, 2, 32000, 11025, 208},
                                           Case{44100, 1, 24000, 22050, 78},    // resampled 2:1 by the interpolator
                                           Case{22050, 2, 128000, 44100, 417}),  // upsampled by the converter
                         [](const auto& info) {
                           // Gives names such as 44100x2at192000; test names must be unique and
                           // may hold only letters, digits and underscores.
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
  const std::string raw = mp3::test::command_output("mpg123 -q -e f32 -s " + path + " 2>/dev/null");
  std::remove(path.c_str());
  const auto n = static_cast<int32_t>(raw.size() / 4);
  // The measurement below reads up to sample 33075, so the decoded tone must be longer than that.
  ASSERT_GT(n, 22050 * 2);
  const auto* y = reinterpret_cast<const float*>(raw.data());
  // Correlates with a sine and a cosine, so the phase the codec adds does not matter, and scales
  // the result to the amplitude of the tone at f. The window starts half a second in and lasts one
  // second at 22050 Hz; it holds whole cycles of both 440 and 880 Hz, so neither leaks into the
  // other's figure.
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

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Mp3encCommand, EncodesAGoodFileAndRefusesABadOne) {
  const std::string dir = testing::TempDir();
  const std::string wav = dir + "mp3enc_in.wav";
  mp3::test::write_wav16(wav, 22050, 1, tone(22050, 1, 1.0, 440.0));
  const std::string mp3 = dir + "mp3enc_out.mp3";
  EXPECT_EQ(std::system((std::string(MP3ENC_PATH) + " " + wav + " " + mp3 + " --bit-rate 40000 >/dev/null").c_str()), 0);
  EXPECT_EQ(mp3::test::command_output("ffmpeg -v error -i " + mp3 + " -f f32le - 2>&1 >/dev/null"), "");
  const std::string bad = dir + "mp3enc_bad.wav";
  std::ofstream(bad) << "this is not a wave file";
  // The shell appends the exit status to the captured text, so one string shows both the error
  // message and the code.
  const std::string message = mp3::test::command_output(std::string(MP3ENC_PATH) + " " + bad + " " + mp3 + " 2>&1; echo exit=$?");
  EXPECT_NE(message.find("not a RIFF WAVE file"), std::string::npos) << message;
  EXPECT_NE(message.find("exit=1"), std::string::npos) << message;
  std::remove(wav.c_str());
  std::remove(bad.c_str());
  std::remove(mp3.c_str());
}

// mp3enc reads its file a block at a time; the stream is the same, byte for byte, as the encoder
// makes from the whole signal in memory, and both decoders take it without a word.
TEST(Mp3encCommand, ReadingInBlocksGivesTheSameStream) {
  const std::string dir = testing::TempDir();
  const std::string wav = dir + "mp3enc_blocks.wav", mp3 = dir + "mp3enc_blocks.mp3";
  // This length is no whole number of frames, about 470.9 of 1152 samples, so the end of the file
  // must be handled alike on both paths.
  const auto pcm = tone(44100, 2, 12.3, 330.0);
  mp3::test::write_wav16(wav, 44100, 2, pcm);
  int out_rate = 0;
  // The command below gets no bit rate, so the comparison also requires its default for this file
  // to be 128000.
  const std::vector<uint8_t> expected = encode(44100, 2, 128000, pcm, &out_rate);
  EXPECT_EQ(std::system((std::string(MP3ENC_PATH) + " " + wav + " " + mp3 + " >/dev/null").c_str()), 0);
  const std::string written = read_file(mp3);
  // Comparing inside EXPECT_TRUE prints just the two sizes on failure, not the binary streams.
  EXPECT_TRUE(written == std::string(expected.begin(), expected.end())) << written.size() << " vs " << expected.size();
  EXPECT_EQ(mp3::test::command_output("ffmpeg -v error -xerror -i " + mp3 + " -f f32le - 2>&1 >/dev/null"), "");
  EXPECT_EQ(mp3::test::command_output("mpg123 -q -e f32 -s " + mp3 + " 2>&1 >/dev/null"), "");
  std::remove(wav.c_str());
  std::remove(mp3.c_str());
}

// At 1 and 3 Hz one coded frame spans less than one input sample: the encoder refuses the rate
// when it is opened, and mp3enc says so and writes nothing.
TEST(Mp3encCommand, ARateTheEncoderCannotServeIsRefusedAtOpen) {
  const std::string dir = testing::TempDir();
  const std::string mp3 = dir + "mp3enc_low.mp3";
  for (const int32_t rate : {1, 3}) {
    const std::string wav = dir + "mp3enc_low.wav";
    mp3::test::write_wav16(wav, rate, 1, std::vector<int16_t>(10, 1000));
    const std::string message = mp3::test::command_output(std::string(MP3ENC_PATH) + " " + wav + " " + mp3 + " --bit-rate 32000 2>&1; echo exit=$?");
    EXPECT_EQ(message, "mp3enc: the encoder cannot serve " + std::to_string(rate) +
                           " Hz, 1 channel(s) at 32000 bit/s\nexit=1\n");
    // The output must not even be created, so a refusal has to come before the file is opened for
    // writing.
    EXPECT_FALSE(std::ifstream(mp3).good());
    std::remove(wav.c_str());
  }
  std::remove(mp3.c_str());
}

// Low input rates: every one is either refused when the encoder opens or encoded whole.
TEST(EncoderE2eLowRates, RefusedAtOpenOrEncodedWhole) {
  for (const int32_t channels : {1, 2})
    for (const int32_t bit_rate : {16000, 32000, 64000, 128000})
      for (const int32_t rate : {1, 2, 3, 5, 10, 19, 20, 27, 28, 40, 50, 99, 100, 150, 200, 1000}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channel(s), " +
                     std::to_string(bit_rate) + " bit/s");
        const int mode = 0;
        const short bytes = 2, format = 2;
        std::unique_ptr<MP3::Encoder> e;
        // Only EncoderError counts as a refusal; another exception type would fail the test.
        try {
          e = std::make_unique<MP3::Encoder>(rate, bit_rate, channels, mode, bytes, format);
        } catch (const MP3::EncoderError&) {
          continue;
        }
        // Gives about eight samples per channel even at the lowest rates: 8 seconds at 1 Hz, but 1
        // second from 8 Hz up. The 0.1 Hz tone, doubled on the second channel, stays below half of
        // every rate.
        const auto pcm = tone(rate, channels, std::max(1.0, 8.0 / rate), 0.1);
        Sink sink;
        // Below 10 Hz rate / 10 is 0, so the piece is held at one frame or more to keep the loop
        // moving.
        const std::size_t chunk = static_cast<std::size_t>(std::max(rate / 10, 1)) * channels;
        for (std::size_t at = 0; at < pcm.size(); at += chunk) {
          const auto size = static_cast<uint32_t>(std::min(chunk, pcm.size() - at) * 2);
          ASSERT_EQ(e->Encode(pcm.data() + at, &size, &sink), 0);
        }
        const uint32_t zero = 0;
        ASSERT_EQ(e->Encode(nullptr, &zero, &sink), 0);
        const Walk w = walk(sink.bytes);
        EXPECT_TRUE(w.ok);
        // walk() accepts an empty stream, so this is what shows that an encoder which opened did
        // produce something.
        EXPECT_GT(w.frames, 0);
      }
}

}  // namespace
