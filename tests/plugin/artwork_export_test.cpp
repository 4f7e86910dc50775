// Whole exports of a composition with a Drafton artwork layer, the artwork read from its file by
// the host: converted into a sprite of per-fill shapes, rasterised or converted
// anyway as the settings say, flattened first, one layer by its comments, stopped while
// flattening, without a checking port, and an artwork sequence.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/plugin/support/artwork_ports.h"
#include "tests/plugin/support/plugin_fixture.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

class ArtworkExport : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    broker_ = BrokerLive::Now();
  }
  void TearDown() override {
    if (plugin_) {
      plugin_->Shutdown();
      plugin_.reset();
    }
    tessary::ForgetArtworkImports();
    MIVBrokerTestClearFailures();
    PluginTest::TearDown();
    // What the export and the shut-down took from the broker is all given back.
    EXPECT_EQ(BrokerLive::Now(), broker_);
  }
  // An artwork file of the given operations (JSON objects, comma-separated).
  void Artwork(const std::string& file, const std::string& ops) {
    std::ofstream(File(file)) << R"({"drafton": 1, "ops": [)" << ops << "]}";
  }
  // A one-second composition (4 frames) with the artwork above a solid.
  void Start(const std::string& file, int32_t layers = 1, int32_t layer = -1) {
    std::string item = R"({"id": "art", "type": "artwork", "name": "Badge", "file": ")" + file +
                       R"(", "width": 20, "height": 10, "layers": )" + std::to_string(layers);
    if (layer >= 0) item += R"(, "layer": )" + std::to_string(layer);
    item += "}";
    StartWith(item, R"([{"name": "Art", "source": "art"}, {"name": "Back", "source": "red"}])");
  }
  // A one-second composition (4 frames) of the layers, with the item (JSON) among the footage.
  void StartWith(const std::string& item, const std::string& layers) {
    std::string json = ProjectJson(1, layers);
    json.insert(json.find("{\"id\": \"c\""), item + ",\n");
    LoadProject(json);
    ASSERT_EQ(StartPlugin(), 0);
  }
  SwfFileInfo Export(const std::string& name, int32_t options) {
    WritePrefs("[KRVNPelagon]\nDialog Options=" + std::to_string(options) + "\n");
    outcome_ = RunExport(name);
    return ReadSwf(File(name));
  }
  // The sprite placed on the artwork layer's depth, with its inner tags; none when the layer was
  // not converted.
  static std::vector<SwfTagBody> PlacedSprite(const SwfFileInfo& swf, uint16_t* depth) {
    for (const SwfTagBody& t : swf.tags)
      if (t.code == 39)
        for (const PlacedCharacter& p : CharacterPlacements(swf.tags))
          if (p.character == U16(t.body, 0)) {
            *depth = p.depth;
            return SpriteTags(t.body);
          }
    return {};
  }
  tessary::CommandOutcome outcome_;
  BrokerLive broker_{};
};

constexpr int32_t kRasterize = 0, kIgnore = 1, kFlatten = 32;

const std::string kBlueHalf =
    R"({"op": "color", "rgb": [0, 0, 1]}, {"op": "alpha", "value": 0.5}, {"op": "rect", "rect": [0, 0, 20, 10]},
       {"op": "fill"})";

TEST_F(ArtworkExport, ConstantFillsAndStrokesBecomeASpriteOfShapesOnTheLayersDepth) {
  Artwork("badge.drafton", R"({"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [0, 0, 20, 10]}, {"op": "fill"},
    {"op": "color", "gray": 0.5}, {"op": "rect", "rect": [2, 2, 4, 4]}, {"op": "fill"},
    {"op": "color", "cmyk": [0, 0, 1, 0]}, {"op": "rect", "rect": [10, 2, 4, 4]}, {"op": "stroke", "width": 1})");
  Start("badge.drafton");
  const SwfFileInfo swf = Export("art.swf", kRasterize);
  ASSERT_EQ(outcome_.result, 0);
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.Count(39), 1);  // one sprite for the whole export: the artwork does not change
  uint16_t depth = 0;
  const std::vector<SwfTagBody> inner = PlacedSprite(swf, &depth);
  const std::vector<PlacedCharacter> shapes = CharacterPlacements(inner);
  ASSERT_EQ(shapes.size(), 3u);
  for (uint16_t i = 0; i < 3; ++i) EXPECT_EQ(shapes[i].depth, i + 1);
  // The artwork is the top layer: above the solid's depth.
  uint16_t solid_depth = 0;
  for (const PlacedCharacter& p : CharacterPlacements(swf.tags))
    if (p.character != U16(swf.tags[0].body, 0) && p.depth != depth) solid_depth = p.depth;
  EXPECT_GT(depth, solid_depth);
  EXPECT_EQ(swf.Count(35) + swf.Count(21), 0);  // no bitmap
  EXPECT_EQ(Read("artR.htm").find("set alpha"), std::string::npos);
}

// Two layers of one artwork: the clip converted for the first serves the second as well.
TEST_F(ArtworkExport, OneArtworkOnTwoLayersIsConvertedOnce) {
  Artwork("badge.drafton", R"({"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [0, 0, 20, 10]}, {"op": "fill"})");
  ASSERT_NO_FATAL_FAILURE(
      StartWith(R"({"id": "art", "type": "artwork", "name": "Badge", "file": "badge.drafton", "width": 20, "height": 10})",
                R"([{"name": "Art", "source": "art"}, {"name": "Again", "source": "art"}])"));
  const SwfFileInfo swf = Export("two.swf", kRasterize);
  ASSERT_EQ(outcome_.result, 0);
  ASSERT_EQ(swf.Count(39), 1);
  uint16_t sprite = 0;
  for (const SwfTagBody& t : swf.tags)
    if (t.code == 39) sprite = U16(t.body, 0);
  int placed = 0;
  for (const PlacedCharacter& p : CharacterPlacements(swf.tags)) placed += p.character == sprite;
  EXPECT_EQ(placed, 2);
}

TEST_F(ArtworkExport, UnconvertibleArtworkIsRasterisedOrConvertedAnywayAsTheSettingsSay) {
  Artwork("alpha.drafton", kBlueHalf);
  Start("alpha.drafton");
  const SwfFileInfo raster = Export("r.swf", kRasterize);
  ASSERT_EQ(outcome_.result, 0);
  uint16_t depth = 0;
  EXPECT_TRUE(PlacedSprite(raster, &depth).empty());
  EXPECT_GE(raster.Count(35) + raster.Count(21), 1);
  EXPECT_NE(Read("rR.htm").find("Art - set alpha"), std::string::npos);

  const SwfFileInfo ignore = Export("i.swf", kIgnore);
  ASSERT_EQ(outcome_.result, 0);
  EXPECT_EQ(CharacterPlacements(PlacedSprite(ignore, &depth)).size(), 1u);
  EXPECT_NE(Read("iR.htm").find("Art - set alpha"), std::string::npos);
}

TEST_F(ArtworkExport, FlattenedAlphaArtworkPassesTheCheck) {
  Artwork("alpha.drafton", kBlueHalf);
  Start("alpha.drafton");
  const SwfFileInfo swf = Export("f.swf", kRasterize | kFlatten);
  ASSERT_EQ(outcome_.result, 0);
  uint16_t depth = 0;
  EXPECT_EQ(CharacterPlacements(PlacedSprite(swf, &depth)).size(), 1u);
  EXPECT_EQ(Read("fR.htm").find("set alpha"), std::string::npos);
}

TEST_F(ArtworkExport, AStopWhileFlatteningEndsTheExportAsAUserStop) {
  std::string ops = kBlueHalf;
  for (int i = 0; i < 40; ++i) ops += ", " + kBlueHalf;
  Artwork("many.drafton", ops);
  Start("many.drafton");
  tessary::SetCancelAtCheck(1);
  const SwfFileInfo swf = Export("s.swf", kRasterize | kFlatten);
  EXPECT_EQ(outcome_.result, 0);
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.Count(39), 0);
  EXPECT_TRUE(tessary::Messages().empty());
}

TEST_F(ArtworkExport, LayerCommentsSelectTheFootagesLayer) {
  Artwork("layers.drafton", R"(
    {"op": "layer_begin", "name": "A"}, {"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [0, 0, 4, 4]},
      {"op": "fill"}, {"op": "layer_end"},
    {"op": "layer_begin", "name": "B"}, {"op": "color", "rgb": [0, 1, 0]}, {"op": "rect", "rect": [0, 0, 4, 4]},
      {"op": "fill"}, {"op": "rect", "rect": [4, 0, 4, 4]}, {"op": "fill"}, {"op": "layer_end"},
    {"op": "layer_begin", "name": "C"}, {"op": "alpha", "value": 0.5}, {"op": "rect", "rect": [0, 0, 4, 4]},
      {"op": "fill"}, {"op": "layer_end"})");
  Start("layers.drafton", 3, 1);
  const SwfFileInfo swf = Export("l.swf", kRasterize);
  ASSERT_EQ(outcome_.result, 0);
  uint16_t depth = 0;
  EXPECT_EQ(CharacterPlacements(PlacedSprite(swf, &depth)).size(), 2u);  // layer B alone, C's alpha unseen
  EXPECT_EQ(Read("lR.htm").find("set alpha"), std::string::npos);
}

// The port factory makes no port: the user hears of it once and the export fails with 4.
TEST_F(ArtworkExport, NoCheckingPortIsReportedAsLackOfMemory) {
  Artwork("badge.drafton", R"({"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [0, 0, 20, 10]}, {"op": "fill"})");
  Start("badge.drafton");
  Export("first.swf", kRasterize);  // the host reads the artwork once, with a recording port of its own
  ASSERT_EQ(outcome_.result, 0);
  MIVBrokerTestFailProc("GRVDisplayListPortNewPortProcV7", "", "", 0);
  tessary::ClearMessages();
  Export("n.swf", kRasterize);
  EXPECT_EQ(outcome_.result, 4);
  ASSERT_EQ(tessary::Messages().size(), 1u);
  EXPECT_NE(tessary::Messages()[0].find("Cannot allocate enough memory for Drafton display list."), std::string::npos);
}

// No raster for the converting port: one message, the export fails with 4, and the folder is as
// it was: no movie, no report, nothing half written.
TEST_F(ArtworkExport, NoConvertingPortIsReportedOnceAndNothingIsWritten) {
  Artwork("badge.drafton", R"({"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [0, 0, 20, 10]}, {"op": "fill"})");
  Start("badge.drafton");
  for (const char* proc : {"GRVRasterPortNewImagePortV3Proc", "GRVNewImageProcV6"}) {
    SCOPED_TRACE(proc);
    MIVBrokerTestFailProc(proc, "refused", "GRV", 4);
    tessary::ClearMessages();
    auto before = tessary::testing::FolderContents(dir_.path());
    Export("t.swf", kRasterize);
    EXPECT_EQ(outcome_.result, 4);
    EXPECT_EQ(tessary::Messages().size(), 1u) << ::testing::PrintToString(tessary::Messages());
    auto after = tessary::testing::FolderContents(dir_.path());
    before.erase("prefs.ini");  // the export's settings, written by the test
    after.erase("prefs.ini");
    EXPECT_EQ(after, before);
    MIVBrokerTestClearFailures();
  }
}

// Every frame spec of an artwork sequence goes back to the host (the fixture counts them), also
// when the conversion fails part way.
TEST_F(ArtworkExport, AnArtworkSequenceGivesEveryFrameSpecBack) {
  Artwork("a.drafton", R"({"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [0, 0, 20, 10]}, {"op": "fill"})");
  Artwork("b.drafton", R"({"op": "color", "rgb": [0, 1, 0]}, {"op": "rect", "rect": [0, 0, 10, 10]}, {"op": "fill"})");
  ASSERT_NO_FATAL_FAILURE(StartWith(R"({"id": "art", "type": "artwork", "name": "Walk", "width": 20, "height": 10,
    "frame_rate": 4, "files": ["a.drafton", "b.drafton", "b.drafton", "gone.drafton"]})",
                                    R"([{"name": "Art", "source": "art"}])"));
  const SwfFileInfo swf = Export("seq.swf", kRasterize);
  ASSERT_EQ(outcome_.result, 0);
  EXPECT_EQ(swf.Count(39), 2);
  EXPECT_EQ(swf.Count(35) + swf.Count(21), 1);  // the missing frame
  MIVBrokerTestFailProc("GRVRasterPortNewImagePortV3Proc", "refused", "GRV", 4);
  Export("failed.swf", kRasterize);
  EXPECT_EQ(outcome_.result, 4);
}

}  // namespace
}  // namespace pelagon::testing
