// One movie holding every definition tag family written here (shape, sprite, button, morph
// shape, JPEG and lossless bitmaps, stream and event sound), read back by the strict walker and
// by yaswfp; yaswfp parses the sprite, button, morph and sound layouts field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "swf/tags/action_records.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/define_button_tag.h"
#include "swf/tags/define_morph_shape_tag.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/define_sprite_tag.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/run_tool.h"
#include "tests/swf/support/swf_test_support.h"

namespace {

namespace fs = std::filesystem;

// The cast is to a reference, so a wrong class throws std::bad_cast at once and needs no null
// check.
template <typename Tag>
Tag& As(std::unique_ptr<SwfTag>& tag) {
  return dynamic_cast<Tag&>(*tag);
}

// Draws a closed outline of one line, one curve and one more line. With side 400 the pen goes to
// (400, 0), along the curve to (200, 400), and back to (0, 0). An odd side would not close, since
// side / 2 rounds: side 5 ends at (1, -1). Using the same routine for both morph outlines gives
// them matching edge types.
void Square(TagShape& shape, int32_t side) {
  auto* start = shape.NewChangeRecord();
  start->SetMoveTo(0, 0);
  start->SetFillStyle1(1);
  shape.NewStraightEdgeRecord()->SetHorizontal(side);
  shape.NewCurveRecord()->SetCurve(0, side / 2, -side / 2, side / 2);
  shape.NewStraightEdgeRecord()->SetLine(-side / 2, -side);
  shape.NewEndRecord();
}

std::vector<std::unique_ptr<SwfTag>> EveryDefinition() {
  std::vector<std::unique_ptr<SwfTag>> tags;
  // The returned reference points at a slot in the vector and can go stale with the next add.
  // Callers pass it straight to As, which refers to the tag itself, and that stays in place when
  // the vector grows.
  auto add = [&](uint32_t code) -> std::unique_ptr<SwfTag>& { return tags.emplace_back(TagFactory(code)); };

  auto& head = As<SoundStreamHeadTag>(add(18));
  head.playbackRate = 2;
  head.playback16bit = 1;
  head.streamCompression = 2;
  head.streamRate = 2;
  head.stream16bit = 1;
  head.samplesPerFrame = 1837;

  auto& shape = As<DefineShapeTag>(add(32));
  shape.SetCharacterId(1);
  shape.SetBounds(-400, 0, 400, 400);
  shape.StylesShape()->NewSolidFill()->SetColor(0, 0x80, 0xFF, 0xFF);
  auto* line = shape.StylesShape()->NewLineStyle();
  line->SetWidth(20);
  line->SetColor(0, 0, 0, 0xFF);
  Square(shape.Shape(), 400);

  auto& sprite = As<DefineSpriteTag>(add(39));
  sprite.SetCharacterId(2);
  sprite.frameCount = 1;
  {
    // The sprite shows shape 1, which is already in the list. A player needs a character defined
    // before it is placed, so the order of these blocks matters.
    auto place = TagFactory(26);
    As<PlaceObjectTag>(place).flags = PlaceObjectTag::kHasCharacter;
    As<PlaceObjectTag>(place).depth = 1;
    As<PlaceObjectTag>(place).characterId = 1;
    sprite.AddTag(std::move(place));
    sprite.AddTag(TagFactory(1));
    sprite.AddTag(TagFactory(0));
  }

  auto& button = As<DefineButtonTag>(add(34));
  button.SetCharacterId(3);
  // One record covers all four button states, which is why the summary reports a single record for
  // character 1.
  button.AddRecord(1, TagButtonRecord::kUp | TagButtonRecord::kOver | TagButtonRecord::kDown | TagButtonRecord::kHitTest, 1);
  auto* press = button.NewAction();
  press->condition = 0x0008;
  press->AddAction(std::make_unique<TagActionStop>());
  auto* release = button.NewAction();
  release->condition = 0x0004;
  release->AddAction(std::make_unique<TagActionPlay>());

  auto& morph = As<DefineMorphShapeTag>(add(46));
  morph.SetCharacterId(4);
  morph.SetStartBounds(0, 0, 400, 400);
  morph.SetEndBounds(0, 0, 800, 800);
  auto* gradient = morph.NewGradientFill(false);
  // Each stop keeps the same ratio at both ends of the morph while its colour changes: the stop at
  // 255 goes from red to green, and the one at 0 stays black.
  for (uint8_t ratio : {uint8_t{0}, uint8_t{255}}) {
    auto* stop = gradient->AddGradient();
    stop->startRatio = ratio;
    stop->endRatio = ratio;
    stop->startColor = SwfColor(ratio, 0, 0, 0xFF);
    stop->endColor = SwfColor(0, ratio, 0, 0xFF);
  }
  TagShape start(true, true), end(true, true);
  Square(start, 400);
  Square(end, 800);
  morph.SetStartEdges(start, true, false);
  morph.SetEndEdges(end);

  // No tables are set, so the body is 2 bytes of id, 4 of offset, 4 of image and 4 of alpha, the
  // 14 that the summary expects.
  auto& jpeg = As<DefineBitsJPEGTag>(add(35));
  jpeg.SetCharacterId(5);
  const uint8_t image[] = {0xFF, 0xD8, 0xFF, 0xD9};
  const uint8_t alpha[] = {0x78, 0xDA, 0x01, 0x00};
  jpeg.SetImageData(image, sizeof image);
  jpeg.SetAlphaData(alpha, sizeof alpha);

  // Three 2-byte fields, the format byte and 9 data bytes give the expected 16.
  auto& lossless = As<DefineBitsLosslessTag>(add(36));
  lossless.SetCharacterId(6);
  lossless.format = 5;
  lossless.width = 1;
  lossless.height = 1;
  const uint8_t pixels[] = {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01};
  lossless.SetData(pixels, sizeof pixels);

  auto& sound = As<DefineSoundTag>(add(14));
  sound.SetCharacterId(7);
  sound.format = 0;
  sound.rate = 1;
  sound.is16bit = 0;
  // The count must agree with the data: with 8-bit sound, four samples take four bytes. Adding the
  // id, one byte of packed settings and a 4-byte count gives a body of 11.
  sound.sampleCount = 4;
  const uint8_t samples[] = {0x80, 0x90, 0x80, 0x70};
  sound.SetData(samples, sizeof samples);

  auto& start_sound = As<StartSoundTag>(add(15));
  start_sound.soundId = 7;
  start_sound.soundInfo.sync = TagSoundInfo::kNoMultiple;
  // The flag decides whether the loop count is written. With it, the body is 2 bytes of sound id,
  // 1 of flags and 2 of count, which makes 5.
  start_sound.soundInfo.flags = TagSoundInfo::kHasLoops;
  start_sound.soundInfo.loopCount = 2;

  auto& block = As<SoundStreamBlockTag>(add(19));
  const std::vector<uint8_t> mp3(64, 0);
  // The two numbers take 2 bytes each ahead of the 64 data bytes, which gives the body of 68.
  block.SetData(1152, 0, mp3.data(), static_cast<uint32_t>(mp3.size()));

  auto& place = As<PlaceObjectTag>(add(26));
  place.flags = PlaceObjectTag::kHasCharacter;
  place.depth = 1;
  place.characterId = 2;
  // This ShowFrame closes the single frame of the main timeline. The End tag is left out here
  // because MovieBytes writes it through WriteEnd.
  add(1);
  return tags;
}

std::vector<uint8_t> MovieBytes() {
  swftest::MemoryByteStream stream;
  SwfBitWriter writer(&stream);
  SwfFileWriter file(&writer);
  // The tag size and frame count are not known yet, so both start at 0 and the header goes out
  // with placeholders. PatchFileHeader fills them in after WriteEnd, and its frame count of 1 must
  // match the number of ShowFrame tags on the main timeline.
  file.SetTagsSize(0);
  file.SetFrameCount(0);
  file.SetFrameSize(4000, 4000);
  file.SetFrameRate(24.0f);
  file.SetVersion(3);
  file.WriteHeader();
  // Each tag is measured before it is written, because its header needs the body length first.
  for (auto& tag : EveryDefinition()) WriteSizedTag(file, *tag);
  file.WriteEnd();
  PatchFileHeader(stream, file.Header(), 1);
  return stream.Bytes();
}

swftest::ToolResult RunPython(const fs::path& script, const fs::path& movie) {
  return swftest::RunTool({PELAGON_PYTHON, script.string(), movie.string()});
}

class EveryDefinitionMovie : public ::testing::Test {
 protected:
  void SetUp() override {
    file.Write(MovieBytes());
    // A second, equal set of tags is built only to measure the morph shape. Its length depends on
    // packed edge bits, so it is computed here, while the other raw sizes are spelled out in the
    // expected text.
    auto tags = EveryDefinition();
    for (auto& tag : tags) {
      if (tag->Code() == 46) morph_size = TagBodySize(*tag);
    }
  }
  swftest::TempFile file{"every_definition"};
  // This member is initialised from file and must stay declared after it, since members are built
  // in declaration order.
  const fs::path movie{file.Path()};
  uint32_t morph_size = 0;
  const fs::path tools = fs::path(PELAGON_SOURCE_DIR) / "tests" / "tools";
};

TEST_F(EveryDefinitionMovie, StrictWalkerAcceptsIt) {
  const swftest::ToolResult run = RunPython(tools / "swf_walk.py", movie);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(EveryDefinitionMovie, YaswfpReadsTheLayouts) {
  const swftest::ToolResult run = RunPython(tools / "yaswfp_summary.py", movie);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The header length is compared with the size on disk, so a header left unpatched would fail
  // here. In the shape line, records=4 counts the change record and the three edges but not the
  // end record.
  EXPECT_EQ(run.output,
            "header FWS 3 length=" + std::to_string(fs::file_size(movie)) +
                " frame=0,4000,0,4000 rate=24.0 frames=1\n"
                "SoundStreamHead raw=6\n"
                "DefineShape3 id=1 bounds=-400,400,0,400 fills=1 fill0=0,128,255,255 lines=1 records=4 move=0,0\n"
                "DefineSprite id=2 frames=1 tags=PlaceObject2,ShowFrame\n"
                // The characters take 9 bytes; each action: size field, condition, action, end.
                "DefineButton2 id=3 offset=11 records=1@1 actions=6:ActionStop,0:ActionPlay\n"
                "DefineMorphShape raw=" + std::to_string(morph_size) + "\n"
                "DefineBitsJPEG3 raw=14\n"
                "DefineBitsLossless2 raw=16\n"
                "DefineSound raw=11\n"
                "StartSound raw=5\n"
                "SoundStreamBlock raw=68\n"
                "PlaceObject2 depth=1 id=2\n"
                "ShowFrame\n"
                "End\n");
}

}  // namespace
