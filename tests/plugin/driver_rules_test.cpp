// The frame loop's flush rule and where the Stop action goes, on a real movie model.
#include <gtest/gtest.h>

#include "plugin/export_driver.h"
#include "swf/model/animation.h"
#include "swf/model/frame.h"
#include "swf/tags/byte_stream.h"

namespace pelagon {
namespace {

class CountingStream : public OSwfByteStream {
 public:
  uint32_t Tell() override { return size_; }
  void WriteByteAt(uint32_t, uint32_t position) override { size_ = std::max(size_, position + 1); }
  void PutByte(uint32_t) override { ++size_; }

 private:
  uint32_t size_ = 0;
};

TEST(DriverRules, FlushesAfterEveryFourthFrameButNeverAfterTheLast) {
  const struct {
    int32_t count;
    std::vector<int32_t> flushed_after;
  } cases[] = {{4, {}}, {5, {3}}, {8, {3}}, {9, {3, 7}}, {1, {}}};
  for (const auto& c : cases) {
    std::vector<int32_t> got;
    for (int32_t i = 0; i < c.count; ++i)
      if (FlushAfterFrame(i, c.count)) got.push_back(i);
    EXPECT_EQ(got, c.flushed_after) << c.count;
  }
}

TEST(DriverRules, TheStopActionGoesToAFrameThatWillStillBeWritten) {
  SwfAnimation movie;
  movie.SetFrameSize(10, 10);
  movie.SetFrameRate(4);
  CountingStream stream;
  movie.BeginFile(&stream, 3);
  EXPECT_EQ(StopActionFrame(movie, nullptr), nullptr);
  SwfFrame* first = movie.NewFrame(true);
  EXPECT_EQ(StopActionFrame(movie, first), first);
  movie.FlushFrames();
  // The last exported frame is written already: the frame made after it carries the action.
  EXPECT_EQ(StopActionFrame(movie, first), nullptr);
  SwfFrame* cancelled = movie.NewFrame(true);
  EXPECT_EQ(StopActionFrame(movie, first), cancelled);
  movie.FlushFrames();
  movie.EndFile();
}

}  // namespace
}  // namespace pelagon
