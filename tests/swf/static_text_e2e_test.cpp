// Static text read back by an independent reader of the format (Debian's yaswfp, through
// tests/tools/yaswfp_text.py): a run longer than one glyph record holds is written as records
// that a reader takes glyph for glyph.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/model_movie_fixture.h"
#include "swf/model/font.h"
#include "swf/model/frame.h"
#include "swf/model/object.h"
#include "swf/model/text.h"
#include "tests/swf/support/run_tool.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTools = fs::path(PELAGON_SOURCE_DIR) / "tests" / "tools";

// One record as the reader gave it: its fields and its glyphs ("index:advance").
struct ReadRecord {
  std::string fields;
  std::vector<std::string> glyphs;
};

struct ReadText {
  std::string head;
  std::vector<ReadRecord> records;
};

ReadText ParseReading(const std::string& out) {
  ReadText text;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("DefineText", 0) == 0) {
      text.head = line;
      continue;
    }
    if (line.rfind("  ", 0) != 0) continue;
    std::istringstream words(line);
    ReadRecord record;
    std::string word;
    while (words >> word) {
      if (word.find(':') != std::string::npos) record.glyphs.push_back(word);
      else record.fields += (record.fields.empty() ? "" : " ") + word;
    }
    text.records.push_back(record);
  }
  return text;
}

// A movie of one frame showing one text: a run of `first` glyphs alternating A and B (A first),
// then a run of two glyphs B and A.
std::vector<uint8_t> TextMovie(int first) {
  modeltest::MovieFixture f;
  f.Begin();
  SwfFont* font = modeltest::MakeBoxFont(f.movie);
  for (const auto& glyph : font->Glyphs()) glyph->CreateTags();
  font->CreateTags();
  SwfText* text = f.movie.NewText();
  text->Use();
  text->SetBounds(0, 0, 500, 100);
  SwfTextRun* run = text->NewRun(font, 1.0f);
  run->SetColor(0.0f, 0.0f, 0.0f, 1.0f);
  for (int i = 0; i < first; ++i) run->AddGlyph(i % 2, 1.0f + i % 3);
  SwfTextRun* second = text->NewRun(font, 2.0f);
  second->SetOffset(0.0f, 50.0f);
  second->AddGlyph(1, 2.0f);
  second->AddGlyph(0, 2.0f);
  text->CreateTags();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfObject* object = text->NewObject();
  object->SetDepth(1);
  frame->PlaceObject(object);
  f.movie.FlushFrames();
  f.movie.EndFile();
  return f.stream.Bytes();
}

TEST(StaticTextE2E, LongRunsAreReadGlyphForGlyphByAnIndependentReader) {
  const fs::path tool = kTools / "yaswfp_text.py";
  if (!fs::exists(tool)) GTEST_SKIP() << "yaswfp_text.py is not in this tree";
  for (const int first : {5, 127, 128, 300}) {
    swftest::TempFile file("static_text");
    file.Write(TextMovie(first));
    for (const char* checker : {"swf_walk.py", "swf_refs.py"}) {
      const swftest::ToolResult checked = swftest::RunTool({PELAGON_PYTHON, (kTools / checker).string(), file.Path()});
      EXPECT_EQ(checked.exitCode, 0) << checker << " with " << first << ":\n" << checked.output;
    }
    const swftest::ToolResult run = swftest::RunTool({PELAGON_PYTHON, tool.string(), file.Path()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const ReadText read = ParseReading(run.output);
    // The reader took the tag to its last byte (it refuses one read short or long).
    EXPECT_EQ(read.head.rfind("DefineText id=", 0), 0u) << run.output;

    // The glyphs in order, each record at most 127 of them; the first record of each run has
    // the run's font, colour and height (20 and 40 twips), the records a long run continues in
    // have none.
    std::vector<std::string> expected;
    for (int i = 0; i < first; ++i) expected.push_back(std::to_string(i % 2) + ":" + std::to_string(20 * (1 + i % 3)));
    const size_t first_records = (static_cast<size_t>(first) + 126) / 127;
    ASSERT_EQ(read.records.size(), first_records + 1) << run.output;
    std::vector<std::string> glyphs;
    for (size_t r = 0; r < first_records; ++r) {
      const ReadRecord& record = read.records[r];
      EXPECT_LE(record.glyphs.size(), 127u);
      EXPECT_EQ(record.fields.rfind(r == 0 ? "type=1 font=1 height=20 color=0,0,0" : "type=1 glyphs=", 0), 0u)
          << first << " record " << r << ": " << record.fields;
      glyphs.insert(glyphs.end(), record.glyphs.begin(), record.glyphs.end());
    }
    EXPECT_EQ(glyphs, expected) << run.output;
    const ReadRecord& last = read.records.back();
    EXPECT_EQ(last.fields.rfind("type=1 font=1 height=40", 0), 0u) << last.fields;
    EXPECT_NE(last.fields.find("y=1000"), std::string::npos) << last.fields;
    EXPECT_EQ(last.glyphs, (std::vector<std::string>{"1:40", "0:40"}));
  }
}

}  // namespace
