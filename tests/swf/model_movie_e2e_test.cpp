// Small movies built through the model, written to disk and checked by the strict walker and
// by the reference checker (every referenced character defined earlier in the file).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/model_movie_fixture.h"
#include "swf/model/bitmap.h"
#include "swf/model/button.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/model/object.h"
#include "swf/model/script.h"
#include "swf/model/sound.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTools = fs::path(PELAGON_SOURCE_DIR) / "tests" / "tools";

struct ToolRun {
  int status;
  std::string output;
};

ToolRun RunTool(const fs::path& script, const fs::path& file) {
  const std::string command = std::string("'") + PELAGON_PYTHON + "' '" + script.string() + "' '" +
                              file.string() + "' 2>&1";
  ToolRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
  run.status = pclose(pipe);
  return run;
}

fs::path WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path dir = fs::temp_directory_path() / ("pelagon-model-e2e-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void ExpectToolAccepts(const char* tool, const fs::path& file) {
  const fs::path script = kTools / tool;
  if (!fs::exists(script)) GTEST_SKIP() << tool << " is not in this tree";
  ToolRun run = RunTool(script, file);
  EXPECT_EQ(run.status, 0) << tool << " on " << file << ":\n" << run.output;
}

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

// Bitmaps, labels, GetURL and Stop, stream sound blocks, a clip placed twice, a button.
std::vector<uint8_t> SampleMovie() {
  modeltest::MovieFixture f;
  f.movie.SetBackgroundColor(1, 1, 1);
  f.movie.mProtect = 1;
  SwfStreamSound* sound = f.movie.GetStreamSound();
  sound->mFormat = {2, 1, 1, 0, 918, 0};
  f.Begin();
  SwfMovieClip* clip = nullptr;
  SwfObject* objects[2] = {};
  for (uint32_t i = 0; i < 6; ++i) {
    SwfFrame* frame = f.movie.NewFrame(true);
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
      const float m[9] = {1, 0, 0, 0, 1, 0, float(10 * i), 5, 1};
      objects[0]->SetMatrix(m);
      objects[0]->SetColorMultiply(1, 1, 1, 0.5f);
      frame->MoveObject(objects[0]);
    }
    if (i == 4) frame->RemoveObject(objects[1]);
    frame->AddFrameLabel("frame" + std::to_string(i));
    const uint8_t block[] = {0xFF, 0xFB, 0x10, 0x00};
    frame->AddSoundStreamBlock(918, 0, block, sizeof block);
    if (i == 2) frame->GetScript()->AddGetURL("http://example.com/", "_top");
    if (i == 5) frame->GetScript()->AddStop();
    if (i == 3) f.movie.FlushFrames();
  }
  f.movie.FlushFrames();
  f.movie.EndFile();
  return f.stream.Bytes();
}

// Header, a PlaceObject2 of character 9, ShowFrame, End; or with character 9 defined twice.
std::vector<uint8_t> HandMadeMovie(bool defineTwice) {
  std::vector<uint8_t> b = swftest::Hex("46 57 53 03 00 00 00 00 10 00 0C 00 01 00");
  const std::vector<uint8_t> sprite = swftest::Hex("C6 09 09 00 00 00 00 00");  // id 9, no frames, End
  if (defineTwice) {
    b.insert(b.end(), sprite.begin(), sprite.end());
    b.insert(b.end(), sprite.begin(), sprite.end());
  }
  for (uint8_t x : swftest::Hex("85 06 02 01 00 09 00 40 00 00 00")) b.push_back(x);
  b[4] = static_cast<uint8_t>(b.size());
  return b;
}

}  // namespace

TEST(ModelMovieE2E, SampleMoviePassesTheWalkerAndTheReferenceCheck) {
  const fs::path file = WriteFile("model_sample.swf", SampleMovie());
  ExpectToolAccepts("swf_refs.py", file);
  ExpectToolAccepts("swf_walk.py", file);
}

TEST(ModelMovieE2E, ReferenceCheckRejectsUndefinedAndRedefinedCharacters) {
  const fs::path script = kTools / "swf_refs.py";
  ToolRun undefined = RunTool(script, WriteFile("undefined_ref.swf", HandMadeMovie(false)));
  EXPECT_NE(undefined.status, 0);
  EXPECT_NE(undefined.output.find("refers to character 9"), std::string::npos) << undefined.output;
  ToolRun twice = RunTool(script, WriteFile("defined_twice.swf", HandMadeMovie(true)));
  EXPECT_NE(twice.status, 0);
  EXPECT_NE(twice.output.find("defines character 9 again"), std::string::npos) << twice.output;
}
