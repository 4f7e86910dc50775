// Bitmap and sound characters: which tag each makes and what it carries.
#include <gtest/gtest.h>

#include <memory>

#include "support/model_movie_fixture.h"
#include "swf/model/bitmap.h"
#include "swf/model/frame.h"
#include "swf/model/sound.h"

using modeltest::Codes;
using swftest::Hex;

// The blocks present choose the tag: the image alone gives 6, tables give 21 and alpha data gives
// 35. An alpha block of length 0 counts as none, so that case must match the one with tables only.
TEST(ModelBitmap, JPEGTagFollowsTheBlocksGiven) {
  struct Case {
    const char* what;
    bool tables;
    int alpha;  // -1 none, 0 an empty block, else bytes
    uint16_t code;
    const char* body;
  };
  // Each body starts with character id 1, and tables go before the image. With alpha, a 32-bit
  // length follows the id: 2 table bytes + 2 image bytes = 4, which tells a reader where the alpha
  // data starts.
  const Case cases[] = {
      {"image alone", false, -1, 6, "01 00 AA BB"},
      {"image and tables", true, -1, 21, "01 00 C1 C2 AA BB"},
      {"with alpha", true, 2, 35, "01 00 04 00 00 00 C1 C2 AA BB 51 52"},
      {"empty alpha block", true, 0, 21, "01 00 C1 C2 AA BB"},
  };
  const uint8_t image[] = {0xAA, 0xBB};
  const uint8_t tables[] = {0xC1, 0xC2};
  for (const Case& c : cases) {
    modeltest::MovieFixture f;
    f.Begin();
    SwfJPEGBitmap* bitmap = f.movie.NewFrame(true)->NewJPEGBitmap();
    bitmap->Use();
    // The caller's blocks are freed before the tags are made: the bitmap holds copies.
    auto imageCopy = std::make_unique<std::vector<uint8_t>>(image, image + 2);
    bitmap->SetImageData(imageCopy->data(), 2);
    imageCopy.reset();
    if (c.tables) bitmap->SetTableData(tables, 2);
    if (c.alpha >= 0) {
      std::vector<uint8_t> alpha = {0x51, 0x52};
      bitmap->SetAlphaData(alpha.data(), static_cast<uint32_t>(c.alpha));
    }
    bitmap->CreateTags();
    EXPECT_TRUE(bitmap->mImageData.empty()) << c.what << ": the blocks went into the tag";
    modeltest::ReadMovie m = f.Finish();
    // The definition, the frame's ShowFrame and the End tag.
    ASSERT_EQ(m.tags.size(), 3u) << c.what;
    EXPECT_EQ(m.tags[0].code, c.code) << c.what;
    EXPECT_EQ(m.tags[0].body, Hex(c.body)) << c.what;
  }
}

// CreateTags depends on the state: before Use it makes nothing and leaves the bitmap new, so it
// can still be finished later. Once the bitmap is ready, a further call adds no second tag.
TEST(ModelBitmap, CreateTagsTwiceMakesTheTagsOnce) {
  SwfAnimation movie;
  SwfJPEGBitmap* bitmap = movie.NewJPEGBitmap();
  bitmap->CreateTags();  // not in use: nothing
  EXPECT_EQ(bitmap->TagState(), SwfDefinition::kStateNew);
  EXPECT_TRUE(bitmap->OwnTags().empty());
  bitmap->Use();
  bitmap->CreateTags();
  bitmap->CreateTags();
  EXPECT_EQ(bitmap->TagState(), SwfDefinition::kStateReady);
  EXPECT_EQ(bitmap->OwnTags().size(), 1u);
}

// The alpha flag selects tag 36 instead of 20, and the creating method fixes the format byte. The
// body is id, format, width 300 (2C 01), height 2 and then the data bytes as they were given.
TEST(ModelBitmap, LosslessBitmapsByFormatAndAlpha) {
  struct Case {
    uint32_t format;
    bool alpha;
    uint16_t code;
  };
  for (const Case& c : {Case{3, false, 20}, Case{4, false, 20}, Case{5, true, 36}}) {
    modeltest::MovieFixture f;
    f.Begin();
    SwfFrame* frame = f.movie.NewFrame(true);
    SwfZLibBitmap* bitmap = c.format == 3   ? frame->NewColorMappedBitmap()
                            : c.format == 4 ? frame->NewRGB15Bitmap()
                                            : frame->NewRGB24Bitmap();
    bitmap->Use();
    bitmap->SetSize(300, 2);
    bitmap->mHasAlpha = c.alpha ? 1 : 0;
    const uint8_t data[] = {0x78, 0x9C, 0x03};
    bitmap->SetData(data, 3);
    bitmap->CreateTags();
    modeltest::ReadMovie m = f.Finish();
    ASSERT_EQ(m.tags.size(), 3u);
    EXPECT_EQ(m.tags[0].code, c.code);
    std::vector<uint8_t> expected = Hex("01 00 00 2C 01 02 00 78 9C 03");
    // Byte 2, after the 16-bit id, is the only one that differs between the cases.
    expected[2] = static_cast<uint8_t>(c.format);
    EXPECT_EQ(m.tags[0].body, expected) << "format " << c.format;
  }
}

TEST(ModelSound, StreamHeadRepeatsTheStreamFormatAndComesFirst) {
  modeltest::MovieFixture f;
  SwfStreamSound* sound = f.movie.GetStreamSound();
  sound->mFormat.compression = 2;
  sound->mFormat.rate = 2;
  sound->mFormat.sampleSize = 1;
  sound->mFormat.soundType = 0;
  sound->mFormat.samplesPerBlock = 1470;
  f.Begin();
  const uint8_t mp3[] = {0xFF, 0xF3, 0x00};
  for (int i = 0; i < 2; ++i) f.movie.NewFrame(true)->AddSoundStreamBlock(1470, 0, mp3, 3);
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "18 19 1 19 1 0");
  // Rate 2, sample size 1 and type 0 pack into 2 x 4 + 1 x 2 + 0 = 0A. The second byte repeats
  // them with compression 2 in the high four bits, giving 2A. 1470 is BE 05.
  EXPECT_EQ(m.tags[0].body, Hex("0A 2A BE 05 00 00"));
  EXPECT_EQ(m.tags[1].body, Hex("BE 05 00 00 FF F3 00"));
}

TEST(ModelSound, EventSoundDefinedAndStarted) {
  modeltest::MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfEventSound* sound = frame->NewEventSound();
  // A sound is started by a frame, not placed at a depth, so it gives no object.
  EXPECT_EQ(sound->NewObject(), nullptr);
  sound->Use();
  sound->mFormat = 2;
  sound->mRate = 3;
  sound->mSampleSize = 1;
  sound->mSoundType = 1;
  sound->mSampleCount = 1000;
  const uint8_t data[] = {0x11, 0x22};
  sound->SetData(data, 2);
  sound->CreateTags();
  SwfSoundInfo* info = sound->NewSoundInfo();
  info->mLoopCount = 2;
  frame->StartSound(*info, false);
  frame->StopSound(*info);
  frame->StartSound(*sound->NewSoundInfo(), true);
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "14 15 15 15 1 0");
  // The format byte is 2 x 16 + 3 x 4 + 1 x 2 + 1 = 2F, followed by 1000 as a 32-bit count.
  EXPECT_EQ(m.tags[0].body, Hex("01 00 2F E8 03 00 00 11 22"));
  // Flag 04 says a loop count follows. 10 comes from the `false` argument and keeps a sound that
  // is already playing from starting again; the stop below has 20 in its place. The last start
  // allows overlap and has no loops, so its flags are 0.
  EXPECT_EQ(m.tags[1].body, Hex("01 00 14 02 00"));
  EXPECT_EQ(m.tags[2].body, Hex("01 00 24 02 00"));
  EXPECT_EQ(m.tags[3].body, Hex("01 00 00"));
}
