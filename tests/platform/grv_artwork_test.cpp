// Artwork footage: the reader refuses bad files with the place of the fault; the importer's
// display list, played into an engine raster, matches the host renderer's Cairo drawing of the
// same file; module D_YMp hands out the record, the layer and the missing state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engines/grv/grv_factories.h"
#include "engines/grv/grv_image.h"
#include "platform/tessary/artwork/artwork.h"
#include "platform/tessary/artwork/artwork_import.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_dymp.h"
#include "platform/tessary/model/loader.h"
#include "platform/tessary/render/comp_renderer.h"
#include "platform/tessary/render/render_log.h"
#include "tests/platform/support/grv_fixture.h"
#include "tests/platform/support/media_files.h"

namespace {

using tessary::artwork::ParseArtwork;

// Wraps bare operations in a complete version 1 file, so a case spells out only what it is about
// and the places in the messages start at /ops/0.
std::string Ops(const std::string& ops) { return "{\"drafton\": 1, \"ops\": [" + ops + "]}"; }

TEST(ArtworkReader, BadFilesAreRefusedWithThePlaceOfTheFault) {
  std::string many;
  // The loop includes 100000 itself, so it writes 100001 operations, one more than the limit. The
  // comma comes before each operation but the first, which keeps the JSON valid.
  for (int i = 0; i <= 100000; ++i) many += std::string(i ? "," : "") + "{\"op\":\"close\"}";
  // Each message is a piece of the expected text, not the whole of it. In the first case the text
  // is 23 characters long, so the fault is placed at column 24, just past its end. In the
  // group_begin case the "save" is still open, but the group inside it is the innermost, so the
  // "restore" finds nothing it may close.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"{\"drafton\": 1, \"ops\": [",
       "a.drafton: at line 1, column 24: not valid JSON (syntax error while parsing value - unexpected end of input"},
      {"{\"drafton\": 2, \"ops\": []}", "at /drafton"},
      {"{\"ops\": []}", "at /: "},
      {Ops("{\"op\": \"spin\"}"), "at /ops/0/op: unknown operation \"spin\""},
      {Ops("{\"op\": \"fill\", \"rule\": 1}"), "at /ops/0: unknown key \"rule\""},
      {Ops("{\"op\": \"color\", \"gray\": 0.5, \"rgb\": [1, 0, 0]}"), "exactly one colour"},
      {Ops("{\"op\": \"color\", \"rgb\": [1, 2, 0]}"), "at /ops/0/rgb/1"},
      {Ops("{\"op\": \"move\", \"to\": [1]}"), "at /ops/0/to: expected 2 numbers"},
      {Ops("{\"op\": \"restore\"}"), "\"restore\" without an open \"save\""},
      {Ops("{\"op\": \"save\"}, {\"op\": \"group_begin\"}, {\"op\": \"restore\"}"),
       "at /ops/2: \"restore\" without an open \"save\""},
      {Ops("{\"op\": \"save\"}"), "at /ops: a \"save\" or \"group_begin\" is not closed"},
      {Ops("{\"op\": \"layer_begin\"}, {\"op\": \"layer_begin\"}"), "layers do not nest"},
      {Ops("{\"op\": \"gradient\", \"kind\": \"axial\", \"coords\": [0, 0, 1, 0], \"stops\": "
           "[{\"offset\": 0.5, \"gray\": 0}, {\"offset\": 0.2, \"gray\": 1}]}"),
       "at /ops/0/stops/1/offset: stop offsets must not fall"},
      {Ops("{\"op\": \"stroke\", \"dash\": [0, 0]}"), "dash lengths cannot all be 0"},
      {Ops("{\"op\": \"pattern\", \"step\": [1, 1], \"cell\": [{\"op\": \"pattern\", \"step\": [1, 1], "
           "\"cell\": [{\"op\": \"pattern\", \"step\": [1, 1], \"cell\": [{\"op\": \"pattern\", "
           "\"step\": [1, 1], \"cell\": []}]}]}]}"),
       "patterns nest at most 3 deep"},
      {Ops("{\"op\": \"image\", \"file\": \"none.png\", \"rect\": [0, 0, 1, 1]}"),
       "the image \"/nowhere/none.png\" cannot be read"},
      {Ops(many), "at most 100000 operations"},
  };
  for (const auto& c : cases) {
    try {
      // The path need not exist, because the text is handed over directly. It gives the messages
      // their file name, and its folder is where a relative image name is looked for: "none.png"
      // becomes "/nowhere/none.png".
      ParseArtwork(c.text, "/nowhere/a.drafton");
      // The text is cut to 120 characters because the last case is about 1.5 million characters
      // long.
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 120);
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << e.what() << "\nwanted: " << c.message;
    }
  }
}

// Shapes in RGB, CMYK and gray, a curve, a stroke and a gradient, one of them inside a layer.
const char* kDrawing = R"({"drafton": 1, "ops": [
  {"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [2, 2, 12, 8]}, {"op": "fill"},
  {"op": "layer_begin", "name": "Top"},
  {"op": "save"}, {"op": "concat", "matrix": [1, 0, 0, 1, 16, 0]},
  {"op": "color", "cmyk": [0, 0, 1, 0]},
  {"op": "move", "to": [0, 2]}, {"op": "line", "to": [12, 2]},
  {"op": "curve", "c1": [12, 8], "c2": [6, 12], "to": [0, 10]}, {"op": "close"}, {"op": "fill"},
  {"op": "restore"},
  {"op": "layer_end"},
  {"op": "color", "gray": 0.25},
  {"op": "move", "to": [2, 14]}, {"op": "line", "to": [30, 14]}, {"op": "stroke", "width": 2},
  {"op": "gradient", "kind": "axial", "coords": [0, 0, 32, 0],
   "stops": [{"offset": 0, "rgb": [0, 0, 1]}, {"offset": 1, "rgb": [0, 1, 0]}]},
  {"op": "rect", "rect": [0, 18, 32, 6]}, {"op": "fill"}]})";

// The comment callback has no argument for data of its own, so it reaches its list through this
// pointer. A test must point it at a live vector before it plays anything with OnComment.
std::vector<std::string>* gComments = nullptr;
void OnComment(MIVContainerHandle, const char* text) { gComments->push_back(text); }


class ArtworkImport : public GrvTest {};

// Damaged copies of a good file are either read or refused with a message, never more; what is
// read also imports.
TEST_F(ArtworkImport, DamagedFilesAreReadOrRefusedButNeverCrash) {
  const std::string good = kDrawing;
  // A fixed seed damages the same places in every run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The unsigned product wraps at 32 bits. The result, 0 to 65535, is taken from bit 8 upward,
  // because the lowest bits of such a generator repeat after a few steps.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  // 40 of the 51 characters are digits, so many changes within numbers leave valid JSON and get
  // past the parser to the checks behind it. The others are mostly JSON punctuation, which breaks
  // the structure.
  const char replacements[] = "0123456789012345678901234567890123456789-. {}[],:\"x";
  int read = 0;
  for (int i = 0; i < 300; ++i) {
    std::string text = good;
    // Even rounds overwrite one character and odd rounds two. The length never changes, and a
    // replacement may equal what was there, so a copy can also come out undamaged. The "- 1"
    // leaves out the string's closing null.
    for (int k = 0; k <= i % 2; ++k) text[next() % text.size()] = replacements[next() % (sizeof replacements - 1)];
    try {
      const tessary::artwork::Artwork art = ParseArtwork(text, "/nowhere/d.drafton");
      std::string error;
      MIVContainerHandle list = tessary::artwork::ImportArtwork(art, 24, &error);
      EXPECT_NE(list, nullptr) << error;
      Release(list);
      ++read;
    } catch (const std::runtime_error&) {
    }
  }
  // If every copy were refused, the import above would never have run and the test would prove
  // nothing about it.
  EXPECT_GT(read, 0);
}

// Draws one file along two roads, through the importer into an engine raster and through
// RenderItem, and compares the results pixel by pixel.
TEST_F(ArtworkImport, TheEngineAndTheRendererDrawTheSameArtwork) {
  const tessary::testing::TempMediaFolder temp;
  const std::string& folder = temp.path();
  const std::string path = folder + "/drawing.drafton";
  std::ofstream(path) << kDrawing;
  const tessary::artwork::Artwork art = tessary::artwork::ReadArtwork(path);
  EXPECT_EQ(art.layers, 1);
  std::string error;
  MIVContainerHandle list = tessary::artwork::ImportArtwork(art, 24, &error);
  ASSERT_NE(list, nullptr) << error;

  std::vector<uint8_t> pixels(32 * 24 * 4);
  GRVImageRecord record;
  record.bottom = 24;
  record.right = 32;
  // The engine draws straight into this vector, which the checks below then read. It must not be
  // resized while the image and its port are in use.
  record.baseAddress = pixels.data();
  record.rowBytes = 32 * 4;
  record.flags = 0x11;
  record.depth = 32;
  MIVContainerHandle image = GRVNewImageFromRecord(record, {}, {});
  MIVContainerHandle raster = GRVRasterPortNewImagePort(image);
  // The recording is in page units, y upward: the image's rows run down from the page's top.
  const float upright[6] = {1, 0, 0, -1, 0, 24};
  // Maps y to 24 - y, so the page's top, y = 24, lands on row 0. The importer's list begins with a
  // flip of its own, and the two cancel: the rectangle at y 2 to 10 in the file fills rows 2 to 9.
  // The matrix has to be set before the list is played.
  ASSERT_EQ(GrvMethod<GRVPortConcatMethod>(raster, "Concat", "GRVPortConcatProc")(raster, upright), nullptr);
  std::vector<std::string> comments;
  gComments = &comments;
  auto play = GrvProc<GRVDisplayListPortPlayProc>("GRVDisplayListPortInterface", "PlayDisplayList",
                                                  "GRVDisplayListPortPlayDisplayListProcV3");
  ASSERT_EQ(play(list, raster, 0, MIVProcPtr(&OnComment)), nullptr);
  EXPECT_EQ(comments, (std::vector<std::string>{"DF5_BeginLayer Top", "DF5_EndLayer"}));

  tessary::model::Item item;
  item.kind = tessary::model::Item::Kind::kArtwork;
  item.name = "drawing";
  item.files = {path};
  item.width = 32;
  item.height = 24;
  tessary::render::RenderLog log;
  const tessary::render::Image drawn = tessary::render::RenderItem(item, Z_Time{0, 1}, log);
  EXPECT_TRUE(log.Lines().empty());
  // The two rasterisers differ only in how they shade edge pixels.
  int differing = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      // The two sides store colour differently. The renderer gives one word with alpha in the top
      // byte, then red, green and blue already multiplied by alpha; the engine gives four bytes,
      // alpha first, with the colour not multiplied.
      const uint32_t w = drawn.Pixel(x, y);
      const uint8_t* e = &pixels[(static_cast<size_t>(y) * 32 + x) * 4];
      const int a = static_cast<int>(w >> 24);
      int worst = std::abs(a - e[0]);
      for (int i = 0; i < 3; ++i) {
        // Multiplies the engine's colour by its alpha, rounding to the nearest: 255 at alpha 128
        // gives (32640 + 127) / 255 = 128. Where alpha is 0 the colour drops out, so leftover
        // colour in a clear pixel does not count as a difference.
        const int premultiplied = (e[1 + i] * e[0] + 127) / 255;
        worst = std::max(worst, std::abs(static_cast<int>((w >> (16 - 8 * i)) & 0xFF) - premultiplied));
      }
      // A pixel counts once, by its worst channel, and only when that is more than 24 of 255 away.
      if (worst > 24) ++differing;
    }
  // The division is in whole numbers: 768 / 20 allows 38 pixels.
  EXPECT_LE(differing, 32 * 24 / 20);  // at most 5 % of the pixels, all on edges
  // Spot checks worked out by hand: red, yellow from CMYK, the gradient's middle.
  EXPECT_EQ((std::vector<int>{pixels[(5 * 32 + 5) * 4], pixels[(5 * 32 + 5) * 4 + 1],
                              pixels[(5 * 32 + 5) * 4 + 2], pixels[(5 * 32 + 5) * 4 + 3]}),
            (std::vector<int>{255, 255, 0, 0}));
  // The yellow shape is moved 16 to the right, so pixel (20, 5) is about (4.5, 5.5) in its own
  // coordinates, well inside. Offset 1 is red and offset 3 is blue.
  EXPECT_EQ(pixels[(5 * 32 + 20) * 4 + 1], 255);
  EXPECT_EQ(pixels[(5 * 32 + 20) * 4 + 3], 0);
  // 255 * 16.5 / 32 is about 131.5, so either rounding passes.
  EXPECT_NEAR(pixels[(20 * 32 + 16) * 4 + 2], 131, 1);  // green at (16.5 / 32)
  Release(raster);
  Release(image);
  Release(list);
  std::remove(path.c_str());
}

TEST_F(ArtworkImport, ModuleDYMpHandsOutTheRecordAndTheLayer) {
  const tessary::testing::TempMediaFolder temp;
  const std::string& folder = temp.path();
  std::ofstream(folder + "/a.drafton") << kDrawing;
  std::ofstream(folder + "/b.drafton") << Ops("{\"op\": \"restore\"}");
  const std::string project = R"({"project": "P", "items": [
    {"id": "a", "type": "artwork", "file": "a.drafton", "width": 32, "height": 24, "layers": 2, "layer": 1},
    {"id": "b", "type": "artwork", "file": "b.drafton", "width": 8, "height": 8, "merged": true},
    {"id": "c", "type": "composition", "width": 8, "height": 8, "frame_rate": 10, "duration": 1,
     "layers": []}]})";
  // The file names in the project are relative and are found in the folder of the path given here;
  // p.json itself is never written. The load accepts b.drafton although its content is bad: that
  // fault shows only when the module reads the file.
  tessary::SetProject(tessary::model::LoadProjectText(project, folder + "/p.json"));
  const auto& items = tessary::GetProject()->items;
  // A footage handle is the address of the item itself, so it depends on the project staying set.
  auto footage = [&](size_t i) { return reinterpret_cast<QXGP_FootageH>(items[i].get()); };
  D_YMp_FootageRecord record{};
  ASSERT_EQ(D_YMp_GetFootageRecord(footage(0), &record), QX_ERR_NONE);
  // The drawing has 21 operations but 23 calls are recorded, since the importer adds calls of its
  // own. A change in how it records an operation changes this number.
  EXPECT_EQ(GRVStandInRecordedCount(record.display_list), 23);  // the flip to page units first
  const uint8_t* bounds = reinterpret_cast<const uint8_t*>(record.bounds);
  // Compared as bytes, so the order is checked whatever the host's own is: a 16-bit whole part and
  // a 16-bit fraction, high byte first. 32 is 0, 32, 0, 0 and 24 is 0, 24, 0, 0.
  EXPECT_EQ(std::vector<int>(bounds + 8, bounds + 16), (std::vector<int>{0, 32, 0, 0, 0, 24, 0, 0}));
  // The count is stored high byte first too, so a small value sits in the last byte. It agrees
  // with the project's "layers", while the file has only one layer.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&record.layer_count)[3], 2);
  EXPECT_EQ(record.flags, 0);
  // The starting values -2 and 9 match no expected answer, so a call that succeeds without writing
  // its result is noticed.
  int32_t layer = -2;
  uint8_t missing = 9;
  EXPECT_EQ(D_YMp_GetVisIndex(footage(0), &layer), QX_ERR_NONE);
  EXPECT_EQ(layer, 1);
  EXPECT_EQ(D_YMp_IsMissing(footage(0), &missing), QX_ERR_NONE);
  EXPECT_EQ(missing, 0);
  // A file the reader refuses counts as missing, and says why once.
  tessary::ClearMessages();
  EXPECT_EQ(D_YMp_IsMissing(footage(1), &missing), QX_ERR_NONE);
  EXPECT_EQ(missing, 1);
  // The call succeeds even for a missing file; the record tells of it by a null list and flags of
  // 1. The record still held the first item's list, so the null shows that it was overwritten.
  // This second request must not add a second message.
  EXPECT_EQ(D_YMp_GetFootageRecord(footage(1), &record), QX_ERR_NONE);
  EXPECT_EQ(record.display_list, nullptr);
  EXPECT_EQ(record.flags, 1);
  ASSERT_EQ(tessary::Messages().size(), 1u);
  EXPECT_NE(tessary::Messages()[0].find("\"restore\" without an open \"save\""), std::string::npos);
  // The address of a local byte is no item of the project, and the call has to answer with an
  // error.
  EXPECT_EQ(D_YMp_GetVisIndex(reinterpret_cast<QXGP_FootageH>(&missing), &layer), QX_ERR_PARAMETER);
  tessary::SetProject(nullptr);  // gives the display lists back
}

}  // namespace
