// Small movies built through the model, written to disk and checked by the strict walker and
// by the reference checker (every referenced character defined earlier in the file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/model_movie_fixture.h"
#include "swf/model/bitmap.h"
#include "swf/model/button.h"
#include "swf/model/fill_style.h"
#include "swf/model/morph.h"
#include "swf/model/shape.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/model/object.h"
#include "swf/model/script.h"
#include "swf/model/sound.h"
#include "tests/swf/support/run_tool.h"

namespace {

namespace fs = std::filesystem;

// Built from the source directory fixed at compile time, so the tests find the scripts from any
// working directory.
const fs::path kTools = fs::path(PELAGON_SOURCE_DIR) / "tests" / "tools";

swftest::ToolResult RunTool(const fs::path& script, const std::string& file) {
  return swftest::RunTool({PELAGON_PYTHON, script.string(), file});
}

// Runs one checker and expects exit code 0, putting its output in the failure message. GTEST_SKIP
// returns only from this helper, so the caller goes on to its next tool, while gtest marks the
// test as skipped if nothing failed.
void ExpectToolAccepts(const char* tool, const std::string& file) {
  const fs::path script = kTools / tool;
  if (!fs::exists(script)) GTEST_SKIP() << tool << " is not in this tree";
  swftest::ToolResult run = RunTool(script, file);
  EXPECT_EQ(run.exitCode, 0) << tool << " on " << file << ":\n" << run.output;
}

// Makes a finished bitmap owned by the frame's definitions. Use comes first and CreateTags last: a
// bitmap finished without Use is not ready, and flushing its frame would throw.
SwfJPEGBitmap* Bitmap(SwfFrame* frame, bool alpha) {
  static const uint8_t image[] = {0xFF, 0xD8, 0xFF, 0xD9};
  static const uint8_t tables[] = {0xFF, 0xD8, 0xFF, 0xD9};
  static const uint8_t plane[] = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  SwfJPEGBitmap* bitmap = frame->NewJPEGBitmap();
  bitmap->Use();
  bitmap->SetImageData(image, sizeof image);
  bitmap->SetTableData(tables, sizeof tables);
  if (alpha) bitmap->SetAlphaData(plane, sizeof plane);
  bitmap->CreateTags();
  return bitmap;
}

// Unlike a helper that prepares the shape, this one only draws. The caller must have called Use,
// and sets any fill or line style before the edges.
void Square(SwfShape* shape, float x, float y, float size) {
  shape->MoveTo(x, y);
  shape->LineTo(x + size, y);
  shape->LineTo(x + size, y + size);
  shape->LineTo(x, y + size);
  shape->ClosePath();
}

// A shape filled with a bitmap made after it, a clip placing a shape made after it, and a
// morph between two squares, all placed in `frame`.
void ShapesBitmapAndMorph(SwfFrame* frame) {
  // The filled shape is made before its picture, and the holder before its square, so creation
  // order runs against dependency order. The reference check passes only if the picture and the
  // square are still defined first in the file.
  SwfShape* filled = frame->NewShape();
  SwfMovieClip* holder = frame->NewMovieClip();
  SwfShape* square = frame->NewShape();
  SwfJPEGBitmap* picture = Bitmap(frame, false);
  filled->Use();
  // The picture is already finished here, although the shape that refers to it was made earlier.
  filled->SetFillStyle(SwfBitmapFill(*picture, 0));
  Square(filled, 0, 0, 40);
  filled->CreateTags();
  square->Use();
  square->SetFillStyle(SwfSolidFill(1.0f, 0.0f, 0.0f, 1.0f));
  square->SetLineStyle(0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
  Square(square, -5, -5, 10);
  square->CreateTags();
  holder->Use();
  SwfObject* inHolder = square->NewObject();
  // This depth belongs to the holder's own display list, so it does not clash with depth 1 in the
  // frame.
  inHolder->SetDepth(1);
  holder->NewFrame(false)->PlaceObject(inHolder);
  holder->CreateTags();
  SwfMorph* morph = frame->NewMorph();
  morph->Use();
  SwfShape* start = morph->NewStartShape();
  start->Use();
  Square(start, 0, 0, 20);
  SwfShape* end = morph->NewEndShape();
  end->Use();
  Square(end, 30, 10, 10);
  // The start gradient has two entries and the end gradient one, so the written morph has to
  // reconcile the two lists.
  SwfGradientFill from(0), to(0);
  from.AddEntry(1.0f, 0.0f, 0.0f, 1.0f, 0);
  from.AddEntry(1.0f, 1.0f, 0.0f, 1.0f, 255);
  to.AddEntry(0.0f, 0.0f, 1.0f, 0.5f, 0);
  morph->SetStartFill(from);
  morph->SetEndFill(to);
  morph->CreateTags();
  // Starts above depths 1 to 3, which SampleMovie gives to the two clips and the button in its
  // first frame, since a depth holds one object at a time. The three objects here land on 10, 11
  // and 12.
  uint32_t depth = 10;
  for (SwfCharacter* c : {static_cast<SwfCharacter*>(filled), static_cast<SwfCharacter*>(holder),
                          static_cast<SwfCharacter*>(morph)}) {
    SwfObject* o = c->NewObject();
    o->SetDepth(depth++);
    // Only the morph needs a ratio; 16384 of 65535 is about a quarter of the way from start to
    // end.
    o->mRatio = c == morph ? 16384 : 0;
    frame->PlaceObject(o);
  }
}

// Bitmaps, labels, GetURL and Stop, stream sound blocks, a clip placed twice, a button,
// shapes and a morph.
std::vector<uint8_t> SampleMovie() {
  modeltest::MovieFixture f;
  f.movie.SetBackgroundColor(1, 1, 1);
  f.movie.mProtect = 1;
  // The stream sound has to be fetched and set up before the first flush, because the movie lets
  // go of it there.
  SwfStreamSound* sound = f.movie.GetStreamSound();
  sound->mFormat = {2, 1, 1, 0, 918, 0};
  f.Begin();
  SwfMovieClip* clip = nullptr;
  // Kept outside the loop because later frames move or remove the same objects that the first
  // frame placed.
  SwfObject* objects[2] = {};
  for (uint32_t i = 0; i < 6; ++i) {
    SwfFrame* frame = f.movie.NewFrame(true);
    // Frames 1, 3 and 5 carry alpha data, so both kinds of bitmap reach the checkers.
    Bitmap(frame, i % 2 == 1);
    if (i == 0) {
      SwfPushButton* button = frame->NewPushButton();  // made before what it shows
      clip = frame->NewMovieClip();
      clip->Use();
      SwfMovieClip* inner = frame->NewMovieClip();
      inner->Use();
      inner->NewFrame(false);
      inner->CreateTags();
      SwfObject* innerObject = inner->NewObject();
      innerObject->SetDepth(1);
      clip->NewFrame(false)->PlaceObject(innerObject);
      clip->NewFrame(false)->GetScript()->AddStop();
      clip->CreateTags();
      // Places one clip twice. Each placement needs its own object, with its own depth and name:
      // clip0 at depth 1, clip1 at depth 2.
      for (int k = 0; k < 2; ++k) {
        objects[k] = clip->NewObject();
        objects[k]->SetDepth(static_cast<uint32_t>(k + 1));
        objects[k]->SetName("clip" + std::to_string(k));
        frame->PlaceObject(objects[k]);
      }
      button->Use();
      button->SetUpCharacter(clip);
      button->GetScript(8)->AddGetURL("http://example.com/", SwfScript::kWindowBlank);
      button->CreateTags();
      SwfObject* b = button->NewObject();
      b->SetDepth(3);
      frame->PlaceObject(b);
    } else {
      // A 3 by 3 matrix with the translation in elements 6 and 7. In frame 3 the clip stands at x
      // = 30, y = 5.
      const float m[9] = {1, 0, 0, 0, 1, 0, float(10 * i), 5, 1};
      objects[0]->SetMatrix(m);
      objects[0]->SetColorMultiply(1, 1, 1, 0.5f);
      frame->MoveObject(objects[0]);
    }
    if (i == 1) ShapesBitmapAndMorph(frame);
    // The object was placed in frame 0, which the flush after frame 3 has already written, so this
    // removal reaches back across a batch.
    if (i == 4) frame->RemoveObject(objects[1]);
    frame->AddFrameLabel("frame" + std::to_string(i));
    const uint8_t block[] = {0xFF, 0xFB, 0x10, 0x00};
    frame->AddSoundStreamBlock(918, 0, block, sizeof block);
    if (i == 2) frame->GetScript()->AddGetURL("http://example.com/", "_top");
    if (i == 5) frame->GetScript()->AddStop();
    // Splits the movie into two batches, frames 0 to 3 here and frames 4 and 5 after the loop.
    if (i == 3) f.movie.FlushFrames();
  }
  f.movie.FlushFrames();
  f.movie.EndFile();
  return f.stream.Bytes();
}

// Header (100 x 80 pixels, 12 fps, one frame), the given tags, ShowFrame, End.
std::vector<uint8_t> HandMadeMovie(const std::string& tags) {
  std::vector<uint8_t> b = swftest::Hex("46 57 53 03 00 00 00 00 60 00 3E 80 00 32 00 00 0C 01 00");
  for (uint8_t x : swftest::Hex(tags + " 40 00 00 00")) b.push_back(x);
  // Patches only the low byte of the four-byte file length, so a hand-made movie must stay below
  // 256 bytes. With no tags it is 19 header bytes plus 4, giving 23.
  b[4] = static_cast<uint8_t>(b.size());
  return b;
}

// A sprite of id 9 with no frames, and references to character 9 from several places.
const char* const kSprite9 = "C6 09 09 00 00 00 00 00";
// The low six bits of a short tag's first two bytes hold the body length, 5 here, so a change to
// the body has to be matched in the header.
const char* const kPlace9 = "85 06 02 01 00 09 00";
const char* const kButtonShowing9 = "8E 08 02 00 00 00 00 0F 09 00 01 00 04 00 28 00";
const char* const kShapeFilledWith9 = "0D 08 01 00 10 00 01 41 09 00 04 00 00 10 00";

}  // namespace

TEST(ModelMovieE2E, SampleMoviePassesTheWalkerAndTheReferenceCheck) {
  swftest::TempFile file("model_sample");
  // One file serves all three checkers, so they judge the same bytes.
  file.Write(SampleMovie());
  ExpectToolAccepts("swf_refs.py", file.Path());
  ExpectToolAccepts("swf_walk.py", file.Path());
  // The walker and Debian's yaswfp read the same header, tags and frame count.
  ExpectToolAccepts("swf_crosscheck.py", file.Path());
}

TEST(ModelMovieE2E, CheckersRejectUndefinedAndRedefinedCharacters) {
  // Each case pairs the tags with the wording expected from each checker, as the two scripts
  // report the same fault differently.
  struct Case {
    const char* what;
    std::string tags;
    const char* refsMessage;
    const char* walkMessage;
  };
  const std::string s9 = kSprite9;
  // The fourth case does define character 9, but after its use, which shows that the checkers look
  // at order and not just at presence.
  const Case cases[] = {
      {"placed, never defined", kPlace9, "refers to character 9", "character 9 used before"},
      {"button state never defined", kButtonShowing9, "refers to character 9",
       "character 9 used before"},
      {"bitmap fill never defined", kShapeFilledWith9, "refers to character 9",
       "character 9 used before"},
      {"defined after the fill", std::string(kShapeFilledWith9) + " " + s9, "refers to character 9",
       "character 9 used before"},
      {"defined twice", s9 + " " + s9, "defines character 9 again", "character 9 defined twice"},
  };
  for (const Case& c : cases) {
    swftest::TempFile file("broken");
    file.Write(HandMadeMovie(c.tags));
    swftest::ToolResult refs = RunTool(kTools / "swf_refs.py", file.Path());
    EXPECT_NE(refs.exitCode, 0) << c.what;
    // The message is checked as well as the exit code, since a script that failed for another
    // reason would also exit with a nonzero code.
    EXPECT_NE(refs.output.find(c.refsMessage), std::string::npos) << c.what << ":\n" << refs.output;
    // The walker may be absent from the tree, in which case the remaining cases still run against
    // the reference checker.
    if (!fs::exists(kTools / "swf_walk.py")) continue;
    swftest::ToolResult walk = RunTool(kTools / "swf_walk.py", file.Path());
    EXPECT_NE(walk.exitCode, 0) << c.what;
    EXPECT_NE(walk.output.find(c.walkMessage), std::string::npos) << c.what << ":\n" << walk.output;
  }
  // The same tags in the right order pass both.
  swftest::TempFile good("good");
  // The sprite comes first, so both later references to character 9 find it defined.
  good.Write(HandMadeMovie(s9 + " " + kShapeFilledWith9 + " " + kButtonShowing9));
  ExpectToolAccepts("swf_refs.py", good.Path());
  ExpectToolAccepts("swf_walk.py", good.Path());
}
