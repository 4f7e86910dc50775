#pragma once
// A movie written onto a memory stream and read back.
#include <memory>
#include <vector>

#include "model_swf_reader.h"
#include "swf/model/animation.h"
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

// The tags of a read movie from the first one with `code`, for comparing frame contents.
inline std::vector<ReadTag> TagsOfCode(const std::vector<ReadTag>& tags, uint16_t code) {
  std::vector<ReadTag> found;
  for (const ReadTag& t : tags) {
    if (t.code == code) found.push_back(t);
  }
  return found;
}

}  // namespace modeltest
