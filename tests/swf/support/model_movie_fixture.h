#pragma once
// A movie written onto a memory stream and read back.
#include <memory>
#include <vector>

#include "model_swf_reader.h"
#include "swf/model/animation.h"
#include "swf/model/font.h"
#include "swf/model/glyph.h"
#include "tests/swf/support/swf_test_support.h"

namespace modeltest {

struct MovieFixture {
  SwfAnimation movie;
  swftest::MemoryByteStream stream;

  // 550 x 400 pixels at 12 frames per second, version 3.
  void Begin() {
    movie.SetFrameSize(550, 400);
    movie.SetFrameRate(12.0f);
    movie.BeginFile(&stream, 3);
  }
  // Last flush, End, and the file read back.
  ReadMovie Finish() {
    movie.FlushFrames();
    movie.EndFile();
    return ReadSwf(stream.Bytes());
  }
};

// A font named "Box" with two square glyphs, for 'A' and 'B', advancing 700 units each; in use.
inline SwfFont* MakeBoxFont(SwfAnimation& movie) {
  SwfFont* font = movie.NewFont();
  font->Use();
  const uint8_t name[] = {'B', 'o', 'x'};
  font->SetName(name, 3);
  for (uint32_t code : {'A', 'B'}) {
    SwfGlyph* glyph = font->NewGlyph(code);
    glyph->MoveTo(0, -700);
    glyph->LineTo(600, -700);
    glyph->LineTo(600, 0);
    glyph->LineTo(0, 0);
    glyph->ClosePath();
    glyph->mAdvance = 700.0;
  }
  return font;
}

// The tags of a read movie from the first one with `code`, for comparing frame contents.
inline std::vector<ReadTag> TagsOfCode(const std::vector<ReadTag>& tags, uint16_t code) {
  std::vector<ReadTag> found;
  for (const ReadTag& t : tags) {
    if (t.code == code) found.push_back(t);
  }
  return found;
}

}  // namespace modeltest
