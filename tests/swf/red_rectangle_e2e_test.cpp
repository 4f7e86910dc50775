// A file assembled by hand from the tags (header, background, the empty tag 25, a DefineShape3 of
// a red rectangle, PlaceObject2, ShowFrame, End), checked by two independent readers: the
// project's strict walker and Debian's yaswfp parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "swf/tags/define_shape_tag.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/tag_factory.h"
#include "tests/swf/support/run_tool.h"
#include "tests/swf/support/swf_test_support.h"

namespace {

namespace fs = std::filesystem;

// 100 x 80 pixels: a red rectangle of 60 x 40 pixels drawn around its own origin and placed at
// (50, 40), so that the bounds and the first move are negative.
constexpr int32_t kWidthTwips = 2000, kHeightTwips = 1600;
constexpr int32_t kRectW = 1200, kRectH = 800;

// Builds a DefineShape3 whose outline starts at (-600, -400) and runs right, down, left and up.
// Edges are relative, so the four lengths must cancel out for the path to close where it began.
std::unique_ptr<SwfTag> RedRectangle() {
  auto tag = TagFactory(32);
  auto& shape = dynamic_cast<DefineShapeTag&>(*tag);
  shape.SetCharacterId(1);
  shape.SetBounds(-kRectW / 2, -kRectH / 2, kRectW / 2, kRectH / 2);
  // The fill must be in the style list before the body can refer to it; SetFillStyle1 below uses
  // index 1 for this first fill, as 0 means no fill.
  shape.StylesShape()->NewSolidFill()->SetColor(0xFF, 0, 0, 0xFF);
  TagShape& body = shape.Shape();
  auto* start = body.NewChangeRecord();
  start->SetMoveTo(-kRectW / 2, -kRectH / 2);
  start->SetFillStyle1(1);
  body.NewStraightEdgeRecord()->SetHorizontal(kRectW);
  body.NewStraightEdgeRecord()->SetVertical(kRectH);
  body.NewStraightEdgeRecord()->SetHorizontal(-kRectW);
  body.NewStraightEdgeRecord()->SetVertical(-kRectH);
  body.NewEndRecord();
  return tag;
}

// Writes the movie in file order. Tag size and frame count start as 0 because they are not known
// when the header goes out; PatchFileHeader fills them in after the end tag, with a frame count of
// 1.
std::vector<uint8_t> RedRectangleMovieBytes() {
  swftest::MemoryByteStream stream;
  SwfBitWriter writer(&stream);
  SwfFileWriter file(&writer);
  file.SetTagsSize(0);
  file.SetFrameCount(0);
  file.SetFrameSize(kWidthTwips, kHeightTwips);
  file.SetFrameRate(12.0f);
  file.SetVersion(3);
  file.WriteHeader();

  auto background = TagFactory(9);
  dynamic_cast<SetBackgroundColorTag&>(*background).SetColor(0xFF, 0xFF, 0xFF);
  auto mystery = TagFactory(25);
  auto shape = RedRectangle();
  auto place_tag = TagFactory(26);
  auto& place = dynamic_cast<PlaceObjectTag&>(*place_tag);
  place.flags = PlaceObjectTag::kHasCharacter;
  place.depth = 1;
  place.characterId = 1;
  // Given in pixels and stored in twips: 50 and 40 become the 1000 and 800 that the parser
  // reports.
  place.SetTranslate(50.0f, 40.0f);
  auto show = TagFactory(1);
  // The order matters to a player: the shape must be defined before it is placed, and placed
  // before ShowFrame displays the frame.
  for (SwfTag* tag : {background.get(), mystery.get(), shape.get(), place_tag.get(), show.get()}) {
    WriteSizedTag(file, *tag);
  }
  file.WriteEnd();
  PatchFileHeader(stream, file.Header(), 1);

  return stream.Bytes();
}

const fs::path kTools = fs::path(PELAGON_SOURCE_DIR) / "tests" / "tools";

// Writes a fresh movie file before each test, so the two readers do not depend on each other.
class RedRectangleMovie : public ::testing::Test {
 protected:
  void SetUp() override { file.Write(RedRectangleMovieBytes()); }
  // Must stay declared above movie, because members are initialised in declaration order and movie
  // is built from this path.
  swftest::TempFile file{"red_rectangle"};
  const fs::path movie{file.Path()};
};

swftest::ToolResult RunPython(const fs::path& script, const fs::path& movie) {
  return swftest::RunTool({PELAGON_PYTHON, script.string(), movie.string()});
}

TEST_F(RedRectangleMovie, YaswfpReadsEveryTagAndField) {
  const swftest::ToolResult run = RunPython(kTools / "yaswfp_summary.py", movie);
  // Stops here if the script failed, so that its own output is reported instead of a long text
  // mismatch.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The length is compared with the real size on disk, which catches a header that was never
  // patched. Rectangles print as x min, x max, y min, y max, and the five records are the move
  // with its fill plus four edges.
  EXPECT_EQ(run.output,
            "header FWS 3 length=" + std::to_string(fs::file_size(movie)) +
                " frame=0,2000,0,1600 rate=12.0 frames=1\n"
                "SetBackgroundColor 255,255,255\n"
                "Tag25 payload=0\n"
                "DefineShape3 id=1 bounds=-600,600,-400,400 fills=1 fill0=255,0,0,255 lines=0 records=5 move=-600,-400\n"
                "PlaceObject2 depth=1 id=1 translate=1000,800\n"
                "ShowFrame\n"
                "End\n");
}

TEST_F(RedRectangleMovie, StrictWalkerAcceptsTheFile) {
  const swftest::ToolResult run = RunPython(kTools / "swf_walk.py", movie);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
