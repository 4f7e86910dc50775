// The frame formatter and the bit reservoir, read back with an independent frame parser.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "mp3/core/frame_formatter.h"
#include "mp3/core/scalefactor_compress.h"
#include "support/bitstream_driver.h"
#include "support/bitstream_parse.h"

namespace {

using bitstream_test::GranuleInput;
using bitstream_test::StreamConfig;
using bitstream_test::StreamWriter;

// Main data of every frame lies inside the stream, after the previous frame's, and fits the
// reservoir the header allows; the frames cover the stream exactly.
void expect_sound_reservoir(const StreamWriter& w, int32_t expected_frames) {
  std::string error;
  const auto frames = bitstream_test::parse_frames(w.bytes(), &error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(int32_t(frames.size()), expected_frames);
  ASSERT_EQ(w.emitted_sizes.size(), frames.size());
  // Positions in this function are bytes of the main data alone, with headers, CRC words and side
  // information taken out. slots_before is where the current frame's own slot starts, and
  // previous_end is where the preceding frame's granule data stopped.
  int64_t slots_before = 0;
  int64_t previous_end = 0;
  int64_t sum = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& f = frames[i];
    EXPECT_EQ(f.length, w.emitted_sizes[i]);
    sum += f.length;
    // main_data_begin is a 9-bit field in MPEG-1 and an 8-bit field in the lower sampling rate
    // versions, so it can point back at most 511 or 255 bytes.
    const int32_t limit = f.version_index == 0 ? 511 : 255;
    EXPECT_LE(f.main_data_begin, limit);
    const int32_t side = 4 + (f.protection == 0 ? 2 : 0) +
                         (f.version_index == 0 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17));
    // Main data may start inside the slots of earlier frames. With 396-byte slots, a second frame
    // whose main_data_begin is 100 starts at 396 - 100 = 296, so the first frame's granule data
    // has to end at or before byte 296.
    const int64_t start = slots_before - f.main_data_begin;
    ASSERT_GE(start, previous_end) << "frame " << i;
    int64_t bits = 0;
    for (int g = 0; g < f.granules; ++g)
      for (int c = 0; c < f.channels; ++c) bits += f.gr[g][c].part2_3_length;
    // main_data_begin counts whole bytes, so a partly used last byte still belongs to this frame.
    // 801 bits take 101 bytes.
    previous_end = start + (bits + 7) / 8;
    slots_before += f.length - side;
    // The frame's own slot has been added by now. A decoder has no later bytes when it reaches the
    // end of this frame, so its granules must be complete there.
    ASSERT_LE(previous_end, slots_before) << "frame " << i;
  }
  EXPECT_EQ(sum, int64_t(w.bytes().size()));
}

TEST(FrameFormatter, LongRandomRunsKeepTheReservoirInRange) {
  struct Case {
    int32_t rate, bit_rate, mode, crc, padding, max_value;
  };
  const Case cases[] = {
      {44100, 128000, 3, 0, 1, 40},  {48000, 320000, 1, 1, 0, 200}, {32000, 320000, 0, 0, 1, 8},
      {44100, 208000, 1, 0, 1, 500}, {22050, 57344, 1, 1, 1, 30},  {24000, 8000, 3, 0, 1, 15},
      {11025, 24000, 0, 0, 0, 20},   {8000, 64000, 1, 0, 2, 3000},
  };
  for (const Case& c : cases) {
    StreamConfig cfg;
    cfg.sample_rate = c.rate;
    cfg.bit_rate = c.bit_rate;
    cfg.header_mode = c.mode;
    cfg.mode_extension = c.mode == 1 ? 2 : 0;
    cfg.crc = c.crc;
    cfg.padding_mode = c.padding;
    StreamWriter w(cfg);
    std::mt19937 rng(uint32_t(c.rate + c.bit_rate));
    const int granules = 600;
    for (int g = 0; g < granules; ++g) {
      // The stretches last 40 granules and one in three is silent: 40 to 79, 160 to 199, and so on
      // up to 520 to 559.
      GranuleInput input;
      // Bursts of silence let the reservoir fill up to its limit.
      const bool quiet = (g / 40) % 3 == 1;
      for (int ch = 0; ch < 2; ++ch) {
        bitstream_test::random_channel(rng, input.ch[ch], bitstream_test::block_sequence(g), quiet ? 0 : c.max_value);
        // The lines are cleared after the call, so the granule is silent whatever random_channel
        // wrote, while the generator and the block sequence still run through the same calls.
        if (quiet) std::fill(std::begin(input.ch[ch].values), std::end(input.ch[ch].values), 0);
      }
      ASSERT_TRUE(w.add(input)) << w.error() << " rate " << c.rate;
    }
    ASSERT_TRUE(w.finish());
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bit_rate << " bit/s");
    // 600 divides evenly by one or two granules per frame, so no half-filled frame remains: 300
    // frames for MPEG-1, 600 for the lower rates.
    expect_sound_reservoir(w, granules / w.granules_per_frame());
  }
}

TEST(FrameFormatter, QuietFramesStuffWithinTheGranulesAndAfter) {
  struct Case {
    int32_t rate, bit_rate, reservoir_limit;
  };
  // 320 kbit/s at 32 kHz: 1440-byte frames leave no reservoir within 7680 bits.
  const Case cases[] = {{44100, 320000, 0}, {32000, 320000, 0}, {44100, 128000, 511}, {22050, 160000, 255}};
  for (const Case& c : cases) {
    StreamConfig cfg;
    cfg.sample_rate = c.rate;
    cfg.bit_rate = c.bit_rate;
    cfg.header_mode = 3;
    StreamWriter w(cfg);
    for (int g = 0; g < 40; ++g) ASSERT_TRUE(w.add(GranuleInput{}));
    ASSERT_TRUE(w.finish());
    std::string error;
    const auto frames = bitstream_test::parse_frames(w.bytes(), &error);
    ASSERT_EQ(error, "");
    // The frame before the last is taken, long after silence has filled the reservoir as far as it
    // may go.
    const auto& last = frames[frames.size() - 2];
    const int32_t frame_bits = last.length * 8;
    // A frame and the reservoir it draws on must stay within 7680 bits together. A 417-byte frame
    // has 3336 bits, and 3336 + 511 * 8 = 7424 fits, so the field's limit of 511 holds. A
    // 1044-byte frame has 8352 bits by itself, so the difference is negative and is clamped to 0.
    const int32_t expected = frame_bits + c.reservoir_limit * 8 > 7680
                                 ? std::max(0, (7680 - frame_bits) / 8)
                                 : c.reservoir_limit;
    EXPECT_EQ(last.main_data_begin, expected) << c.rate << " " << c.bit_rate;
    for (const auto& f : frames)
      for (int g = 0; g < f.granules; ++g) {
        // part2_3_length has 12 bits, at most 4095. Stuffing inside a granule goes in steps of 4
        // bits, which makes 4092 the largest usable length.
        EXPECT_LE(f.gr[g][0].part2_3_length, 4092);
        EXPECT_EQ(f.gr[g][0].part2_3_length % 4, 0);
      }
    expect_sound_reservoir(w, int32_t(frames.size()));
  }
}

// Hands records straight to frame_format instead of going through StreamWriter::add, so a test can
// alter single fields between fill_channel and format. The writer is null until make has run, so
// make comes first.
struct FormatterFixture : ::testing::Test {
  void make(int32_t rate, int32_t bit_rate, int32_t mode) {
    cfg.sample_rate = rate;
    cfg.bit_rate = bit_rate;
    cfg.header_mode = mode;
    writer = std::make_unique<StreamWriter>(cfg);
  }
  // index is the bit rate index of the frame header, not a rate: in MPEG-1, 1 is 32 kbit/s, 9 is
  // 128 and 14 is 320. The emitted byte count is dropped, so tests collect their output through
  // formatter_flush.
  int32_t format(int32_t index, int32_t mode_ext, int32_t anc_mode = 0, const uint8_t* anc = nullptr,
                 int32_t* pending = nullptr, int32_t* marker = nullptr, int32_t anc_bits = 0) {
    mp3::QuantRecord* list[2] = {&rec[0], &rec[1]};
    int32_t bits[2] = {0, 0};
    int32_t emitted = 0;
    return mp3::frame_format(writer->formatter(), list, index, 0, mode_ext, out, sizeof out, &emitted, anc_mode, anc,
                             pending, bits, &marker_pos, marker, anc_bits);
  }
  StreamConfig cfg;
  std::unique_ptr<StreamWriter> writer;
  // The outer index is the granule and the index inside each field is the channel. A mono MPEG-1
  // frame uses channel 0 of both records, a stereo frame at 22050 Hz both channels of rec[0].
  mp3::QuantRecord rec[2] = {};
  uint8_t out[8192] = {};
  // Starts at -1 so that a position which was not written cannot pass for a real one.
  int64_t marker_pos = -1;
};

TEST_F(FormatterFixture, RecordsOutsideTheLimitsAreRefusedAndNothingIsWritten) {
  make(44100, 32000, 3);
  std::mt19937 rng(3);
  GranuleInput input;
  bitstream_test::random_channel(rng, input.ch[0], 0, 300);
  writer->fill_channel(rec[0], 0, input.ch[0]);
  writer->fill_channel(rec[1], 0, input.ch[0]);
  // 832 bits are the whole 104-byte frame, header and side information included, and the first
  // frame has no reservoir to borrow from.
  ASSERT_GT(rec[0].part2_3_length[0] + rec[1].part2_3_length[0], 832);  // more than a 32 kbit/s frame holds
  mp3::FrameFormatter* f = writer->formatter();
  const int64_t side_before = mp3::bitring_total(f->side), main_before = mp3::bitring_total(f->main);
  EXPECT_EQ(format(1, 0), mp3::kFormatInternalError);
  EXPECT_EQ(mp3::bitring_total(f->side), side_before);
  EXPECT_EQ(mp3::bitring_total(f->main), main_before);

  // Each kind of broken record, on an otherwise valid frame at a large rate.
  GranuleInput quiet;
  // Refills both granules as silence, so each case below carries just its own defect.
  const auto reset = [&] {
    writer->fill_channel(rec[0], 0, quiet.ch[0]);
    writer->fill_channel(rec[1], 0, quiet.ch[0]);
  };
  reset();
  rec[0].values[0][0] = 3;  // not counted in the region information: table 0 cannot carry it
  rec[0].region[0].big_values = 1;
  rec[0].region[0].region_pairs[0] = 1;
  EXPECT_EQ(format(14, 0), mp3::kFormatInternalError);
  reset();
  rec[0].scalefactor[0][0] = mp3::kScalefactorZero;
  rec[0].sfb_length[0][0] = rec[0].sfb_length[0][1] = 1;
  // Index 5 stands for the lengths (1, 1), so header and record agree on the lengths here;
  // part2_3_length stays as fill_channel set it.
  rec[0].scalefac_compress[0] = 5;
  rec[0].sfb_length[0][2] = rec[0].sfb_length[0][3] = 1;
  EXPECT_EQ(format(14, 0), mp3::kFormatInternalError);
  reset();
  rec[1].part2_3_length[0] = 5000;
  EXPECT_EQ(format(14, 0), mp3::kFormatInternalError);
  reset();
  rec[1].global_gain[0] = 200;
  EXPECT_EQ(format(14, 0), mp3::kFormatInternalError);
  reset();
  rec[0].scalefac_compress[0] = 3;  // lengths (0, 3) in the header but (0, 0) in the record
  EXPECT_EQ(format(14, 0), mp3::kFormatInternalError);
  reset();
  // The records are sound again, so the refusal comes from the index: 15 is forbidden in the
  // header.
  EXPECT_EQ(format(15, 0), mp3::kFormatInternalError);
  EXPECT_EQ(mp3::bitring_total(f->main), main_before);
  // The same records pass at index 14, which shows that the refusals came from the defects and
  // left the formatter usable.
  EXPECT_GT(format(14, 0), 0);
}

TEST_F(FormatterFixture, IntensityScaleBitComesFromTheRecord) {
  make(22050, 64000, 1);
  for (int32_t scale : {0, 1}) {
    GranuleInput input;
    input.ch[0].values[3] = 2;
    writer->fill_channel(rec[0], 0, input.ch[0]);
    writer->fill_channel(rec[0], 1, input.ch[1]);
    // Channel 1 as an intensity right channel: positions above the bound from class 3.
    int32_t limits[3] = {4, 4, 4};
    // Positions run from 0 to 3, so two bits are enough for each.
    for (int b = 4; b < 21; ++b) rec[0].scalefactor[1][b] = b % 4;
    rec[0].scalefac_compress[1] = mp3::scalefac_compress_mpeg2(1, 0, rec[0].scalefactor[1], 0, rec[0].sfb_count[1],
                                                               rec[0].sfb_length[1], limits, 21);
    ASSERT_GE(rec[0].scalefac_compress[1], 0);
    // The scalefactors were added after fill_channel had computed the length, so it is rebuilt as
    // scalefactor bits plus Huffman bits; a stale length would not match the record.
    rec[0].part2_3_length[1] = mp3::part2_bits(rec[0].sfb_count[1], rec[0].sfb_length[1]) + rec[0].region[1].total_bits;
    rec[0].intensity_scale[1] = scale;
    ASSERT_GT(format(8, 1), 0);
  }
  int32_t emitted = 0;
  // The flush writes from the start of out, so finding two frames below also shows that both were
  // still held in the formatter.
  mp3::formatter_flush(writer->formatter(), out, sizeof out, &emitted);
  std::vector<uint8_t> bytes(out, out + emitted);
  std::string error;
  const auto frames = bitstream_test::parse_frames(bytes, &error);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].mode_extension, 1);
  EXPECT_EQ(frames[0].gr[0][1].scalefac_compress & 1, 0);
  EXPECT_EQ(frames[1].gr[0][1].scalefac_compress & 1, 1);
  // rec[0] now holds the second pass, hence frames[1]. The lowest bit carries the intensity scale
  // and is shifted out of both sides; the rest must be the record's own index.
  EXPECT_EQ(frames[1].gr[0][1].scalefac_compress >> 1, rec[0].scalefac_compress[1] >> 1);
}

TEST_F(FormatterFixture, AncillaryPacketAndMarkerBlock) {
  make(44100, 128000, 3);
  GranuleInput quiet;
  writer->fill_channel(rec[0], 0, quiet.ch[0]);
  writer->fill_channel(rec[1], 0, quiet.ch[0]);
  const uint8_t data[7] = {1, 2, 3, 4, 5, 6, 7};
  int32_t pending = 7;
  int32_t marker = 1;
  // Marker block (80 bits) then a 10-byte packet carrying 7 bytes.
  ASSERT_GT(format(9, 0, 1, data, &pending, &marker, 80 + 80), 0);
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(marker, 0);
  int32_t emitted = 0;
  mp3::formatter_flush(writer->formatter(), out, sizeof out, &emitted);
  // 144 * 128000 / 44100 is 417.96, cut to 417 bytes for a frame without padding.
  ASSERT_EQ(emitted, 417);
  // 4 header bytes and 17 bytes of mono side information come first. Silent granules add no bits,
  // so the ancillary data opens the main data.
  const uint8_t* main = out + 4 + 17;
  EXPECT_EQ(marker_pos, 4 + 17);
  const uint8_t marker_head[9] = {0xB4, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(main[i], marker_head[i]);
  const uint8_t* packet = main + 10;
  EXPECT_EQ(packet[0], 0xA5);
  EXPECT_EQ(packet[1], 10);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(packet[2 + i], data[i]);
  // The checksum is the sum of the nine bytes before it, modulo 256: 165 + 10 + 28 = 203.
  EXPECT_EQ(packet[9], uint8_t(std::accumulate(packet, packet + 9, 0)));
}

}  // namespace
