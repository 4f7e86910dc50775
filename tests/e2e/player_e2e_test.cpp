// Movies in a real player (Ruffle in headless Chromium) against the host's own render of the same
// frames (`tessary render`): vector solids within a small tolerance at edges, JPEG bitmaps made
// by the host's JPEG module and the exporter's splitter within a PSNR floor.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <memory>

#include "platform/tessary/model/loader.h"
#include "platform/tessary/render/comp_renderer.h"
#include "platform/tessary/render/jpeg_writer.h"
#include "plugin/raster/jpeg_segments.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/tag_factory.h"
#include "tests/app/support/run_program.h"
#include "tests/e2e/support/player_harness.h"

namespace pelagon::testing {
namespace {

using tessary::render::Image;
using tessary::testing::RunProgram;
using tessary::testing::TempFolder;

// Builds small SWF movies straight from the tag classes, plays them, and compares the captured
// frames with what `tessary render` draws from an equivalent project. Each test writes p.json,
// then uses MovieWriter to define characters, place them by depth and end each frame, and calls
// Finish before the player opens the file. RectangleShape supplies either a plain rectangle or one
// that carries a bitmap. The two JPEG tests also render the project in-process, compress and split
// that frame, and embed it as a bitmap character, so the player's decoding is measured against the
// host's uncompressed picture.
constexpr int kWidth = 80, kHeight = 60;

// A movie of the tag layer, written as the exporter would, frame by frame.
class MovieWriter {
 public:
  // The header goes out with a length and frame count of zero, because neither is known until the
  // last tag is written; Finish fills them in. The frame size is in twips, 20 to a pixel: 80 x 60
  // pixels become 1600 x 1200. The white background matches the "#ffffff" of the compositions, so
  // uncovered pixels compare equal.
  explicit MovieWriter(const std::string& path) : stream_(path), writer_(&stream_), file_(&writer_) {
    file_.SetTagsSize(0);
    file_.SetFrameCount(0);
    file_.SetFrameSize(kWidth * 20, kHeight * 20);
    file_.SetFrameRate(10.0f);
    file_.SetVersion(6);
    file_.WriteHeader();
    SetBackgroundColorTag background;
    background.SetColor(0xFF, 0xFF, 0xFF);
    WriteSizedTag(file_, background);
  }
  // Tags reach the file in call order, so a bitmap must be written before the shape that fills
  // with it, and a shape before it is placed.
  void Tag(SwfTag& tag) { WriteSizedTag(file_, tag); }
  void ShowFrame() {
    ShowFrameTag show;
    WriteSizedTag(file_, show);
    ++frames_;
  }
  // The order matters: the End tag belongs to the file's length, so it is written before the
  // header is patched, and patching needs the stream still open. Closing flushes the bytes, so the
  // player can read the whole file. Nothing may be written afterwards.
  void Finish() {
    file_.WriteEnd();
    PatchFileHeader(stream_, file_.Header(), frames_);
    stream_.Close();
  }

 private:
  // A byte stream over a file that is appended to, except when WriteByteAt overwrites an earlier
  // byte.
  class FileStream : public OSwfByteStream {
   public:
    // Mode "w+b" truncates an old file and still lets WriteByteAt seek back; an append mode would
    // force each write to the end.
    explicit FileStream(const std::string& path) : file_(std::fopen(path.c_str(), "w+b")) {
      if (!file_) throw std::runtime_error("cannot create " + path);
    }
    ~FileStream() override {
      if (file_) std::fclose(file_);
    }
    // Counts the bytes appended through PutByte, so it stays the file's length while earlier bytes
    // are being overwritten.
    uint32_t Tell() override { return position_; }
    void PutByte(uint32_t value) override {
      std::fputc(static_cast<int>(value & 0xFF), file_);
      ++position_;
    }
    // Returns to the end after the overwrite so that the next PutByte appends. position_ is left
    // alone because the file has not grown.
    void WriteByteAt(uint32_t value, uint32_t position) override {
      std::fseek(file_, position, SEEK_SET);
      std::fputc(static_cast<int>(value & 0xFF), file_);
      std::fseek(file_, 0, SEEK_END);
    }
    // Clearing the pointer keeps the destructor from closing the file a second time.
    void Close() {
      std::fclose(file_);
      file_ = nullptr;
    }

   private:
    std::FILE* file_;
    uint32_t position_ = 0;
  };
  // Declaration order is part of the wiring: writer_ takes the address of stream_, and file_ that
  // of writer_. Members are built in this order and destroyed in reverse.
  FileStream stream_;
  SwfBitWriter writer_;
  SwfFileWriter file_;
  int frames_ = 0;
};

// A w x h pixel rectangle with its top left corner at the shape's origin. A bitmap_id of 0 means a
// solid fill of r, g, b; any other value selects that bitmap character, and the colour is ignored.
std::unique_ptr<SwfTag> RectangleShape(uint16_t id, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b,
                                       uint16_t bitmap_id = 0) {
  // Tag 32 is DefineShape3, whose fill colours carry an alpha byte, hence the 0xFF below.
  std::unique_ptr<SwfTag> tag = TagFactory(32);
  auto& shape = static_cast<DefineShapeTag&>(*tag);
  shape.SetCharacterId(id);
  shape.SetBounds(0, 0, w * 20, h * 20);
  if (bitmap_id) {
    TagClippedBitmapFill* fill = shape.StylesShape()->NewClippedBitmapFill();
    fill->bitmapId = bitmap_id;
    fill->Matrix().SetScale(20.0, 20.0);  // a bitmap pixel is a twip; one pixel of the frame is 20
  } else {
    shape.StylesShape()->NewSolidFill()->SetColor(r, g, b, 0xFF);
  }
  TagShape& s = shape.Shape();
  TagChangeRecord* start = s.NewChangeRecord();
  start->SetMoveTo(0, 0);
  // Fill style indices start at 1, so this is the single fill added above. Fill style 1 paints the
  // right-hand side of an edge, and the edges run right, down, left and up, which keeps the inside
  // on their right.
  start->SetFillStyle1(1);
  s.NewStraightEdgeRecord()->SetHorizontal(w * 20);
  s.NewStraightEdgeRecord()->SetVertical(h * 20);
  s.NewStraightEdgeRecord()->SetHorizontal(-w * 20);
  s.NewStraightEdgeRecord()->SetVertical(-h * 20);
  s.NewEndRecord();
  return tag;
}

// Puts character id at a depth, or with `move` shifts what already stands there; id is then
// unused. x and y are frame pixels, the same numbers as the project's positions.
void Place(MovieWriter& movie, uint16_t id, uint16_t depth, float x, float y, bool move) {
  PlaceObjectTag place;
  place.flags = move ? PlaceObjectTag::kMove : PlaceObjectTag::kHasCharacter;
  place.depth = depth;
  if (!move) place.characterId = id;
  place.SetTranslate(x, y);
  movie.Tag(place);
}

class MovieInPlayer : public ::testing::Test {
 protected:
  // A missing player fails the test instead of skipping it, and the fatal assertion keeps the test
  // body from running.
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(PlayerHarnessReady(&why)) << why;
  }
  // The host's render of a frame of the project in p.json.
  Image HostFrame(int frame) {
    const std::string png = dir_.File("host-" + std::to_string(frame) + ".png");
    const auto r = RunProgram(TESSARY_PATH, {"render", dir_.File("p.json"), "--frame", std::to_string(frame), "-o", png},
                              {}, dir_.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Image image;
    std::string error;
    EXPECT_TRUE(tessary::render::ReadPng(png, &image, &error)) << error;
    return image;
  }
  // Returns one image per requested frame, in the order used by the callers' indices; callers
  // assert the count before indexing, since a failed capture is only recorded here.
  std::vector<Image> PlayerFrames(const std::string& movie, const std::vector<int>& frames) {
    std::vector<Image> shots;
    std::string why;
    EXPECT_TRUE(CaptureFrames(movie, dir_.File("shots"), frames, &shots, &why)) << why;
    return shots;
  }
  TempFolder dir_;
};

// At 10 frames a second the second key, at 0.1 s, falls exactly on frame 1. The solid is thus at
// (10, 10) in frame 0 and at (40, 30) from frame 1 on, with no frame in between.
const char kSolidProject[] = R"({"project": "P", "items": [
  {"id": "red", "type": "solid", "width": 20, "height": 10, "color": "#ff0000"},
  {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 1,
   "background": "#ffffff", "layers": [
     {"source": "red", "transform": {"position": {"keys": [{"time": 0, "value": [10, 10]}, {"time": 0.1, "value": [40, 30]}]}}}]}]})";

TEST_F(MovieInPlayer, MovingSolidShowsWhereTheHostDrawsIt) {
  dir_.Write("p.json", kSolidProject);
  MovieWriter movie(dir_.File("m.swf"));
  auto shape = RectangleShape(1, 20, 10, 0xFF, 0, 0);
  movie.Tag(*shape);
  Place(movie, 1, 1, 10, 10, false);
  movie.ShowFrame();
  Place(movie, 1, 1, 40, 30, true);
  movie.ShowFrame();
  // Nothing is placed for the third frame: the display list persists, so the solid stays at (40,
  // 30) as it does after the project's last key.
  movie.ShowFrame();
  movie.Finish();

  const std::vector<Image> shots = PlayerFrames(dir_.File("m.swf"), {0, 1, 2});
  ASSERT_EQ(shots.size(), 3u);
  for (int frame : {0, 1, 2}) {
    const FrameDifference d = CompareFrames(shots[frame], HostFrame(frame), 24);
    EXPECT_EQ(d.size_error, "") << frame;
    // Edges may be shaded differently; a mismatch of more than one edge's pixels is a fault.
    EXPECT_LT(d.mismatched, 0.01) << "frame " << frame << ", PSNR " << d.psnr;
    RecordProperty("mismatched_frame_" + std::to_string(frame), std::to_string(d.mismatched));
  }
  // The frames differ from each other: the capture shows the frame asked for.
  EXPECT_GT(CompareFrames(shots[0], shots[1], 24).mismatched, 0.05);
}

// PSNR floor of JPEG frames at the host's quality 8, over the frame as the viewer sees it.
constexpr double kJpegPsnrFloor = 30.0;

TEST_F(MovieInPlayer, HostJpegSplitIntoTablesAndImageShowsTheHostFrame) {
  dir_.Write("p.json", R"({"project": "P", "items": [
    {"id": "red", "type": "solid", "width": 30, "height": 30, "color": "#e02020"},
    {"id": "green", "type": "solid", "width": 80, "height": 60, "color": "#30a050"},
    {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 1,
     "background": "#ffffff", "layers": [
       {"source": "red", "transform": {"anchor": [15, 15], "position": [40, 30], "rotation": 30},
        "masks": [{"mode": "add", "path": {"vertices": [{"x": 15, "y": 0, "in": [-8, 0], "out": [8, 0]},
          {"x": 30, "y": 15, "in": [0, -8], "out": [0, 8]}, {"x": 15, "y": 30, "in": [8, 0], "out": [-8, 0]},
          {"x": 0, "y": 15, "in": [0, 8], "out": [0, -8]}]}}]},
       {"source": "green", "transform": {"opacity": 60}}]}]})");
  // The whole frame through the host's renderer and JPEG module, as the rasteriser does it.
  auto project = tessary::model::LoadProjectFile(dir_.File("p.json"));
  tessary::render::RenderLog log;
  // Opaque, as DefineBitsJPEG2 carries no alpha: the frame over the background.
  const Image frame = tessary::render::FlattenOver(
      tessary::render::RenderItem(*project->FindComposition("C"), {0, 10}, log), 1, 1, 1);
  std::string error;
  ASSERT_TRUE(tessary::render::WriteJpeg(frame, 8, dir_.File("frame.jpg"), &error)) << error;
  const std::string jpeg = tessary::testing::ReadFile(dir_.File("frame.jpg"));
  JpegStreamBlocks blocks;
  ASSERT_EQ(SplitJpegSegments(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), blocks), JpegSplitStatus::kOk);

  MovieWriter movie(dir_.File("m.swf"));
  // Tag 21 is DefineBitsJPEG2, which has no alpha plane.
  std::unique_ptr<SwfTag> bits = TagFactory(21);
  auto& jpeg_tag = static_cast<DefineBitsJPEGTag&>(*bits);
  jpeg_tag.SetCharacterId(1);
  jpeg_tag.SetTables(blocks.tables.data(), static_cast<uint32_t>(blocks.tables.size()));
  jpeg_tag.SetImageData(blocks.image.data(), static_cast<uint32_t>(blocks.image.size()));
  movie.Tag(*bits);
  // The bitmap cannot be placed as it is, so a frame-sized rectangle filled with bitmap 1 carries
  // it; the zeros are the unused colour.
  auto shape = RectangleShape(2, kWidth, kHeight, 0, 0, 0, 1);
  movie.Tag(*shape);
  Place(movie, 2, 1, 0, 0, false);
  movie.ShowFrame();
  movie.Finish();

  const std::vector<Image> shots = PlayerFrames(dir_.File("m.swf"), {0});
  ASSERT_EQ(shots.size(), 1u);
  const FrameDifference d = CompareFrames(shots[0], HostFrame(0), 24);
  EXPECT_EQ(d.size_error, "");
  EXPECT_GE(d.psnr, kJpegPsnrFloor) << "mismatched share " << d.mismatched;
  RecordProperty("psnr_db", std::to_string(d.psnr));
}

// A semi-transparent frame as DefineBitsJPEG3: colour premultiplied over black (the host's matte
// mode 1) and the alpha plane; the player composes it over the movie's white background.
TEST_F(MovieInPlayer, SemiTransparentJpegWithAlphaPlaneShowsTheHostFrame) {
  dir_.Write("p.json", R"({"project": "P", "items": [
    {"id": "blue", "type": "solid", "width": 50, "height": 40, "color": "#2040e0"},
    {"id": "c", "type": "composition", "name": "C", "width": 80, "height": 60, "frame_rate": 10, "duration": 1,
     "background": "#ffffff", "layers": [
       {"source": "blue", "transform": {"position": [10, 10], "opacity": 50},
        "masks": [{"mode": "add", "path": {"vertices": [{"x": 25, "y": 0, "in": [-14, 0], "out": [14, 0]},
          {"x": 50, "y": 20, "in": [0, -11], "out": [0, 11]}, {"x": 25, "y": 40, "in": [14, 0], "out": [-14, 0]},
          {"x": 0, "y": 20, "in": [0, 11], "out": [0, -11]}]}}]}]}]})");
  auto project = tessary::model::LoadProjectFile(dir_.File("p.json"));
  tessary::render::RenderLog log;
  // Not flattened, unlike the opaque test: alpha is 0 outside the masked ellipse and about half of
  // 255 inside it, and that plane is what is tested here.
  const Image frame = tessary::render::RenderItem(*project->FindComposition("C"), {0, 10}, log);
  std::string error;
  ASSERT_TRUE(tessary::render::WriteJpeg(frame, 8, dir_.File("frame.jpg"), &error)) << error;
  const std::string jpeg = tessary::testing::ReadFile(dir_.File("frame.jpg"));
  JpegStreamBlocks blocks;
  ASSERT_EQ(SplitJpegSegments(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), blocks), JpegSplitStatus::kOk);
  std::vector<uint8_t> alpha;
  // One byte per pixel, row by row from the top, taken from the highest byte of the pixel: 80 x 60
  // gives 4800 bytes.
  for (int32_t y = 0; y < frame.height; ++y)
    for (int32_t x = 0; x < frame.width; ++x) alpha.push_back(static_cast<uint8_t>(frame.Pixel(x, y) >> 24));
  // DefineBitsJPEG3 stores its alpha zlib-compressed. packed_size goes in as the buffer's capacity
  // and comes back as the compressed length, so the tag must be given packed_size, not
  // packed.size().
  uLongf packed_size = compressBound(static_cast<uLong>(alpha.size()));
  std::vector<uint8_t> packed(packed_size);
  ASSERT_EQ(compress2(packed.data(), &packed_size, alpha.data(), static_cast<uLong>(alpha.size()), 9), Z_OK);

  MovieWriter movie(dir_.File("m.swf"));
  std::unique_ptr<SwfTag> bits = TagFactory(35);
  auto& jpeg_tag = static_cast<DefineBitsJPEGTag&>(*bits);
  jpeg_tag.SetCharacterId(1);
  jpeg_tag.SetTables(blocks.tables.data(), static_cast<uint32_t>(blocks.tables.size()));
  jpeg_tag.SetImageData(blocks.image.data(), static_cast<uint32_t>(blocks.image.size()));
  jpeg_tag.SetAlphaData(packed.data(), static_cast<uint32_t>(packed_size));
  movie.Tag(*bits);
  auto shape = RectangleShape(2, kWidth, kHeight, 0, 0, 0, 1);
  movie.Tag(*shape);
  Place(movie, 2, 1, 0, 0, false);
  movie.ShowFrame();
  movie.Finish();

  const std::vector<Image> shots = PlayerFrames(dir_.File("m.swf"), {0});
  ASSERT_EQ(shots.size(), 1u);
  const FrameDifference d = CompareFrames(shots[0], HostFrame(0), 24);
  EXPECT_EQ(d.size_error, "");
  EXPECT_GE(d.psnr, kJpegPsnrFloor) << "mismatched share " << d.mismatched;
  RecordProperty("psnr_db", std::to_string(d.psnr));
}

}  // namespace
}  // namespace pelagon::testing
