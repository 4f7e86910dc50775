// The frame pass through `tessary export`: what each frame places, moves and removes for solids,
// masks and footage, and the whole-frame bitmaps of the Rasterize setting, with what the host
// draws in them only approximately.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/support/run_program.h"
#include "tests/plugin/support/swf_placements.h"
#include "tests/plugin/support/swf_tags.h"

namespace pelagon::testing {
namespace {

using tessary::testing::ProgramResult;
using tessary::testing::RunProgram;

// True when a JPEG stream (possibly several, each from SOI) holds an APPn or COM segment.
bool HasAppOrComment(const uint8_t* data, size_t size) {
  // The bound keeps the marker and both length bytes, `data[i]` to `data[i + 3]`, inside the
  // buffer; data shorter than four bytes gives false.
  for (size_t i = 0; i + 3 < size;) {
    // Segments must follow each other exactly, so a byte other than 0xFF where a marker is due
    // ends the search with false.
    if (data[i] != 0xFF) return false;
    const uint8_t marker = data[i + 1];
    // SOI, EOI, TEM and the restart markers carry no length field. Stepping over just their two
    // bytes also leads from the EOI of one stream to the SOI of the next, so a tables block and
    // the image after it are both searched.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) return true;
    if (marker == 0xDA) return false;  // entropy-coded data follows; the header segments are done
    // The big-endian length counts its own two bytes but not the marker, hence the extra 2: length
    // bytes 00 43 mean 67, so the next marker is 69 bytes on.
    i += 2 + (data[i + 2] << 8 | data[i + 3]);
  }
  return false;
}

// Gives a layer that shows the item "red", which `Export` puts in every project. `extra` is
// spliced in before the closing brace, so it must be empty or begin with a comma.
std::string Solid(const std::string& extra) {
  return R"({"source": "red")" + extra + "}";
}

// Runs the real program in a folder of its own: googletest builds a new fixture for each test, so
// no movie or report carries over from another. `Export` has to succeed first, because `Movie`,
// `Report` and `ExpectNoTemporaryFiles` read what it left in "out".
class FramePassExport : public ::testing::Test {
 protected:
  // `layers` holds the layer objects without the array brackets, top layer first. `items` lands
  // between two other items, so when it is not empty it must end with a comma. `seconds` sets the
  // length of the work area and so the number of frames: at 4 frames per second, 1.25 gives 5 and
  // 0.25 gives 1.
  ProgramResult Export(const std::string& layers, const std::vector<std::string>& options, double seconds = 1.25,
                       const std::string& items = "") {
    dir_.Write("p.json", R"({"project": "FP", "items": [
      {"id": "red", "type": "solid", "name": "Red", "width": 16, "height": 16, "color": "#ff0000"},)" + items +
                             R"(
      {"id": "c", "type": "composition", "name": "Clip", "width": 64, "height": 48, "frame_rate": 4,
       "duration": 10, "background": "#102030", "work_area": {"start": 0, "duration": )" +
                             std::to_string(seconds) + R"(}, "layers": [)" + layers + "]}]}");
    // The preferences file lies in the test's folder too, so settings stored elsewhere on the
    // machine are not named here.
    std::vector<std::string> args = {"export", "p.json", "-o", "out/clip.swf", "--prefs", dir_.File("prefs.ini"),
                                     "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(TESSARY_PATH, args, {}, dir_.path());
  }
  // Passes the file through the walker script before parsing it, so each test that reads its movie
  // also checks its structure.
  SwfFileInfo Movie() {
    const ProgramResult walk = RunProgram(
        PELAGON_PYTHON, {std::string(PELAGON_SOURCE_DIR) + "/tests/tools/swf_walk.py", dir_.File("out/clip.swf")}, {},
        dir_.path());
    // The ASSERT macros need a function returning void, so a failed walk is recorded here and the
    // file is still read.
    EXPECT_EQ(walk.exit_code, 0) << walk.out << walk.err;
    return ReadSwf(dir_.File("out/clip.swf"));
  }
  // A report that cannot be opened gives an empty string, which then shows up as a wrong row count
  // in the caller.
  std::string Report() {
    std::ifstream in(dir_.File("out/clipR.htm"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Nothing but the movie, its report and the player script is left beside them.
  void ExpectNoTemporaryFiles() {
    // Looks only at the direct entries of "out". An unexpected folder fails as well, but an
    // allowed file that is absent does not.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("out"))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "clip.swf" || name == "clipR.htm" || name == "Plyrix.js") << name;
    }
  }
  tessary::testing::TempFolder dir_;
};

TEST_F(FramePassExport, AMovingSolidIsDefinedOnceThenOnlyMovedWhileItMoves) {
  ASSERT_EQ(Export(Solid(R"(, "transform": {"position": {"keys": [{"time": 0, "value": [10, 10]},
                                                                  {"time": 0.5, "value": [40, 30]}]}})"),
                   {})
                .exit_code,
            0);
  const SwfFileInfo swf = Movie();
  // Tag codes are compared as plain numbers throughout: 32 is DefineShape3, 26 PlaceObject2, 5
  // RemoveObject and 1 ShowFrame.
  EXPECT_EQ(swf.Count(25), 1);
  EXPECT_EQ(swf.Count(32), 1);
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 5u);
  const std::vector<Placement> first = PlacementsOf(frames[0]);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_FALSE(first[0].move);
  EXPECT_EQ(first[0].depth, 2);  // above its layer's group depth
  // The keys at 0 and 0.5 s fall on frames 0 and 2, so frame 1 is half-way and frame 2 is the last
  // one with a new position.
  for (int f : {1, 2}) {
    const std::vector<Placement> moves = PlacementsOf(frames[f]);
    ASSERT_EQ(moves.size(), 1u) << f;
    EXPECT_TRUE(moves[0].move);
    // -1 stands for no character in the record: a pure move keeps the object already at that
    // depth.
    EXPECT_EQ(moves[0].character, -1);
  }
  // After the last key the value holds, so these frames need no record at all.
  for (int f : {3, 4}) EXPECT_TRUE(PlacementsOf(frames[f]).empty()) << f;
  // Pins the whole order of tags, so an additional or moved tag fails here even when the counts
  // above still hold. The two adjoining 1s are frame 2 ending and frame 3 showing without changes;
  // the action (12) belongs to the fifth frame.
  EXPECT_EQ(swf.Codes(), "9 25 32 26 1 26 1 26 1 1 12 1 0");
  ExpectNoTemporaryFiles();
}

TEST_F(FramePassExport, HalfOpacityMovesWithAnAlphaMultiplierOfHalf) {
  ASSERT_EQ(Export(Solid(R"(, "transform": {"opacity": {"keys": [{"time": 0, "value": 100},
                                                                 {"time": 0.25, "value": 50}]}})"),
                   {}, 0.5)
                .exit_code,
            0);
  const SwfFileInfo swf = Movie();
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 2u);
  const std::vector<Placement> moved = PlacementsOf(frames[1]);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_TRUE(moved[0].move);
  // The multiplier is a fixed-point number with 256 for 1.0, so 50 percent gives 128. The second
  // key, at 0.25 s, falls exactly on frame 1.
  EXPECT_EQ(moved[0].alpha_multiplier, 128);
}

TEST_F(FramePassExport, TwoAddMasksGiveTwoItemsUnderOneClippingObject) {
  const std::string square = R"({"closed": true, "vertices": [[0, 0], [8, 0], [8, 8], [0, 8]]})";
  const std::string other = R"({"closed": true, "vertices": [[8, 8], [16, 8], [16, 16], [8, 16]]})";
  ASSERT_EQ(Export(Solid(R"(, "masks": [{"name": "A", "mode": "add", "path": )" + square +
                         R"(}, {"name": "B", "mode": "add", "path": )" + other + "}]"),
                   {}, 0.25)
                .exit_code,
            0);
  const SwfFileInfo swf = Movie();
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 1u);
  const std::vector<Placement> placed = PlacementsOf(frames[0]);
  // The group depth 1 holds the clipping object, clipping the two mask items at depths 2 and 3.
  ASSERT_EQ(placed.size(), 3u);
  // The list keeps the order of the records in the file: the items come first and the clipping
  // object last, although it has the lowest depth.
  EXPECT_EQ(placed[0].depth, 2);
  EXPECT_EQ(placed[1].depth, 3);
  EXPECT_EQ(placed[2].depth, 1);
  // A clipping object masks the depths above its own up to and including its clip depth, so 3
  // covers both items and would leave a layer at depth 4 alone.
  EXPECT_EQ(placed[2].clip_depth, 3);
  EXPECT_EQ(placed[0].clip_depth, -1);
}

TEST_F(FramePassExport, OnlyAChangedMaskOutlineMakesANewShape) {
  // The outline changes between frames 0 and 1 and then stands still.
  const std::string path = R"({"keys": [
      {"time": 0, "value": {"closed": true, "vertices": [[0, 0], [8, 0], [8, 8], [0, 8]]}},
      {"time": 0.25, "value": {"closed": true, "vertices": [[2, 2], [12, 2], [12, 12], [2, 12]]}}]})";
  ASSERT_EQ(Export(Solid(R"(, "masks": [{"name": "A", "mode": "add", "path": )" + path + "}]"), {}, 1).exit_code, 0);
  const SwfFileInfo swf = Movie();
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(CountIn(frames[0], 32), 2);  // the mask item and its group's clipping shape
  // One new shape only: the clipping shape of the group is kept, because the change of outline
  // does not touch it.
  EXPECT_EQ(CountIn(frames[1], 32), 1);
  EXPECT_EQ(CountIn(frames[1], 5), 1);   // the old outline's object goes, the new one comes
  EXPECT_EQ(PlacementsOf(frames[1]).size(), 1u);
  for (int f : {2, 3}) EXPECT_TRUE(PlacementsOf(frames[f]).empty() && CountIn(frames[f], 32) == 0) << f;
}

// The out time is exclusive: 0.5 s at 4 frames per second is frame 2, the first without the top
// layer, and the in time of 0.75 s is frame 3. Depths are reserved for both layers over the whole
// movie, 1 and 2 for the bottom one and 3 and 4 for the top one, whether or not they are active
// together.
TEST_F(FramePassExport, ALayerThatEndsIsRemovedAndALaterOneIsPlacedAtItsOwnDepth) {
  // The top layer is active in frames 0 and 1 only, the bottom one from frame 3.
  ASSERT_EQ(Export(Solid(R"(, "in": 0, "out": 0.5)") + "," + Solid(R"(, "in": 0.75)"), {}, 1).exit_code, 0);
  const SwfFileInfo swf = Movie();
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 4u);
  const std::vector<Placement> first = PlacementsOf(frames[0]);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].depth, 4);  // the top layer's item, above the bottom layer's group and item
  // The removal belongs to the first frame in which the layer is gone, not to the last one that
  // shows it.
  EXPECT_EQ(CountIn(frames[2], 5), 1);
  const std::vector<Placement> later = PlacementsOf(frames[3]);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_FALSE(later[0].move);
  EXPECT_EQ(later[0].depth, 2);
}

TEST_F(FramePassExport, FootageBecomesJpegBitmapsWithoutAppOrCommentSegments) {
  const std::string badge = std::string(PELAGON_SOURCE_DIR) + "/examples/demo/assets/badge.png";
  ASSERT_EQ(Export(R"({"source": "badge"})", {}, 0.25,
                   R"({"id": "badge", "type": "image", "file": ")" + badge + R"("},)")
                .exit_code,
            0);
  const SwfFileInfo swf = Movie();
  ASSERT_EQ(swf.Count(35), 1);
  for (const SwfTagBody& tag : swf.tags) {
    if (tag.code != 35) continue;
    const std::vector<uint8_t>& b = tag.body;
    // The body starts with a two-byte character id and a four-byte little-endian JPEG size, so the
    // JPEG data begins at byte 6: bytes 10 27 00 00 mean 10000. The cast keeps the top byte from
    // being shifted into the sign bit of an int.
    const uint32_t jpeg_size = b.at(2) | b.at(3) << 8 | b.at(4) << 16 | static_cast<uint32_t>(b.at(5)) << 24;
    // Must stop the test on failure: the pointer and the unsigned subtraction below rely on the
    // JPEG data ending inside the body.
    ASSERT_LE(6 + jpeg_size, b.size());
    EXPECT_FALSE(HasAppOrComment(b.data() + 6, jpeg_size));
    // The alpha plane has one byte per pixel of the 64x64 image. With the spare byte, a plane one
    // byte too long is seen as a wrong size; a longer one makes `uncompress` fail.
    std::vector<uint8_t> alpha(64 * 64 + 1);
    uLongf size = alpha.size();
    ASSERT_EQ(uncompress(alpha.data(), &size, b.data() + 6 + jpeg_size, b.size() - 6 - jpeg_size), Z_OK);
    EXPECT_EQ(size, 64u * 64u);
  }
  ExpectNoTemporaryFiles();
}

TEST_F(FramePassExport, OpaqueFootageBecomesAJpegBitmapWithoutAlpha) {
  // The host's own render of an opaque composition is opaque footage of 16x16.
  dir_.Write("still.json", R"({"project": "S", "items": [
      {"id": "g", "type": "solid", "width": 16, "height": 16, "color": "#20c040"},
      {"id": "s", "type": "composition", "name": "Still", "width": 16, "height": 16, "frame_rate": 4,
       "duration": 1, "background": "#000000", "layers": [{"source": "g"}]}]})");
  const ProgramResult render =
      RunProgram(TESSARY_PATH, {"render", "still.json", "--frame", "0", "-o", "opaque.png"}, {}, dir_.path());
  // The export below takes opaque.png as its footage, so nothing after a failed render would mean
  // anything.
  ASSERT_EQ(render.exit_code, 0) << render.err;
  ASSERT_EQ(Export(R"({"source": "still", "transform": {"position": [20, 20]}})", {}, 0.25,
                   R"({"id": "still", "type": "image", "file": "opaque.png"},)")
                .exit_code,
            0);
  const SwfFileInfo swf = Movie();
  // Opaque footage must take the tag without an alpha plane, 21 (DefineBitsJPEG2), and not 35
  // (DefineBitsJPEG3).
  EXPECT_EQ(swf.Count(35), 0);
  ASSERT_EQ(swf.Count(21), 1);
  for (const SwfTagBody& tag : swf.tags) {
    if (tag.code != 21) continue;
    ASSERT_GT(tag.body.size(), 2u + 4u);
    EXPECT_EQ(tag.body[2], 0xFF);  // the tables block starts the JPEG data
    EXPECT_EQ(tag.body[3], 0xD8);
    // This tag has no size field, so the JPEG data starts right after the two-byte id and runs to
    // the end of the body.
    EXPECT_FALSE(HasAppOrComment(tag.body.data() + 2, tag.body.size() - 2));
  }
  ExpectNoTemporaryFiles();
}

// Seven frames, with the 3-D layer active from 0.75 to 1.5 s, that is in frames 3, 4 and 5. Plain
// frames on both sides show the switch to bitmaps and the way back.
TEST_F(FramePassExport, RasterizeTurnsThreeDFramesIntoWholeFrameBitmaps) {
  const std::string layers = Solid(R"(, "name": "Flat")") + "," +
                             Solid(R"(, "name": "Deep", "3d": true, "in": 0.75, "out": 1.5)");
  ASSERT_EQ(Export(layers, {"--unsupported", "rasterize"}, 1.75).exit_code, 0);
  const SwfFileInfo swf = Movie();
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 7u);
  for (int f : {3, 4, 5}) {
    // Either kind of JPEG bitmap will do, with or without alpha, but each frame must define
    // exactly one of its own.
    EXPECT_EQ(CountIn(frames[f], 21) + CountIn(frames[f], 35), 1) << f;
    const std::vector<Placement> placed = PlacementsOf(frames[f]);
    ASSERT_EQ(placed.size(), 1u) << f;
    // Depth 0 is kept for whole-frame bitmaps; the layers' groups and items start at 1.
    EXPECT_EQ(placed[0].depth, 0) << f;
  }
  // Frame 3 takes the flat solid off (the 3-D one was never placed), frames 4 and 5 the previous
  // bitmap, frame 6 the last bitmap; then the flat solid (group depth 3, item 4) is back.
  for (int f : {3, 4, 5, 6}) EXPECT_EQ(CountIn(frames[f], 5), 1) << f;
  const std::vector<Placement> back = PlacementsOf(frames[6]);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].depth, 4);
  EXPECT_FALSE(back[0].move);
  const std::string report = Report();
  size_t rows = 0;
  for (size_t at = report.find("3D layer"); at != std::string::npos; at = report.find("3D layer", at + 1)) ++rows;
  // One row for each of the three frames the layer is active in, not one for the layer.
  EXPECT_EQ(rows, 3u);
  ExpectNoTemporaryFiles();
}

// Searches again one character after each match, so overlapping matches count: "aa" occurs twice
// in "aaa". `part` should not be empty, since an empty string matches at every position, the end
// included.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(FramePassExport, RasterisedFramesTellWhatTheHostDrawsOnlyApproximately) {
  // Three frames of a 3-D layer, an unknown effect and a feathered mask, which the host draws.
  const std::string layers =
      Solid(R"(, "name": "Deep", "3d": true, "in": 0.75, "out": 1.5)") + "," +
      Solid(R"(, "name": "Glow", "in": 0.75, "out": 1.5, "effects": [{"match_name": "KRVN Glow"}])") + "," +
      Solid(R"(, "name": "Soft", "in": 0.75, "out": 1.5, "masks": [{"name": "M", "feather": 2,
          "path": {"closed": true, "vertices": [[2, 2], [12, 2], [12, 12], [2, 12]]}}])");
  const ProgramResult r = Export(layers, {"--unsupported", "rasterize"}, 1.75);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The warning comes once per layer although three frames are drawn, while the report below has a
  // row for every frame.
  EXPECT_EQ(Occurrences(r.err, "tessary: warning: layer \"Deep\": 3-D layer drawn as the plain layer\n"), 1u) << r.err;
  EXPECT_EQ(Occurrences(r.err, "tessary: warning: layer \"Glow\": effects drawn as the plain layer\n"), 1u) << r.err;
  EXPECT_EQ(Occurrences(r.err, "Soft"), 0u) << r.err;
  // With the two exact lines found above, two line ends mean that nothing else was written to
  // stderr.
  EXPECT_EQ(Occurrences(r.err, "\n"), 2u) << r.err;
  const std::string report = Report();
  EXPECT_EQ(Occurrences(report, "1: Deep - 3D layer"), 3u);
  EXPECT_EQ(Occurrences(report, "multiple or unsupported effects"), 3u);
  EXPECT_EQ(Occurrences(report, "3: Soft/M - non-zero mask feather"), 3u);
}

TEST_F(FramePassExport, IgnoreWritesTheRowsAndNoBitmap) {
  ASSERT_EQ(Export(Solid(R"(, "name": "Deep", "3d": true, "in": 0.75, "out": 1.5)"), {"--unsupported", "ignore"},
                   1.75)
                .exit_code,
            0);
  const SwfFileInfo swf = Movie();
  EXPECT_EQ(swf.Count(21) + swf.Count(35), 0);
  // The 3-D layer is the only one in this project, so not a single shape may be defined.
  EXPECT_EQ(swf.Count(32), 0);  // the omitted 3-D layer is never drawn
  const std::string report = Report();
  size_t rows = 0;
  for (size_t at = report.find("3D layer"); at != std::string::npos; at = report.find("3D layer", at + 1)) ++rows;
  EXPECT_EQ(rows, 3u);
}

TEST_F(FramePassExport, IgnoreWithAnAdjustmentLayerReportsItAndRendersNothing) {
  // The adjustment layer is active in frames 1 and 2 of four, above a flat solid.
  const std::string layers = Solid(R"(, "name": "Adjust", "adjustment": true, "in": 0.25, "out": 0.75)") + "," +
                             Solid(R"(, "name": "Flat")");
  ASSERT_EQ(Export(layers, {"--unsupported", "ignore"}, 1).exit_code, 0);
  const SwfFileInfo swf = Movie();  // the strict walker accepts it
  ASSERT_TRUE(swf.valid);
  EXPECT_EQ(swf.frame_count, 4);
  // Covers the lossless bitmap with alpha (36) too, so a bitmap in another format would not slip
  // past.
  EXPECT_EQ(swf.Count(21) + swf.Count(35) + swf.Count(36), 0);
  const auto frames = Frames(swf);
  ASSERT_EQ(frames.size(), 4u);
  for (const auto& frame : frames)
    for (const Placement& p : PlacementsOf(frame)) EXPECT_NE(p.depth, 0);  // no whole-frame bitmap
  const std::string report = Report();
  size_t rows = 0;
  for (size_t at = report.find("Adjust - adjustment layer"); at != std::string::npos;
       at = report.find("Adjust - adjustment layer", at + 1))
    ++rows;
  // The adjustment layer is active from 0.25 to 0.75 s, the end excluded, which gives a row each
  // for frames 1 and 2.
  EXPECT_EQ(rows, 2u);
  ExpectNoTemporaryFiles();
}

}  // namespace
}  // namespace pelagon::testing
