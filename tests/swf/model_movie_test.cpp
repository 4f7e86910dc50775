// The movie as a whole: header, queue order, batches, limits and failures.
#include <gtest/gtest.h>

#include <functional>

#include "support/model_movie_fixture.h"
#include "swf/model/bitmap.h"
#include "swf/model/frame.h"
#include "swf/model/model_errors.h"
#include "swf/model/movie_clip.h"
#include "swf/model/object.h"
#include "swf/model/script.h"
#include "swf/model/sound.h"
#include "swf/tags/swf_exception.h"

using modeltest::Codes;
using modeltest::MovieFixture;
using modeltest::ReadSwf;

namespace {

const uint8_t kImage[] = {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
const uint8_t kTables[] = {0xFF, 0xD8, 0xFF, 0xD9};

// Takes a bitmap through the full sequence of Use, data and CreateTags, so its frame can be
// written. Tests that need an unfinished bitmap call NewJPEGBitmap directly.
SwfJPEGBitmap* AddBitmap(SwfFrame* frame) {
  SwfJPEGBitmap* bitmap = frame->NewJPEGBitmap();
  bitmap->Use();
  bitmap->SetImageData(kImage, sizeof kImage);
  bitmap->SetTableData(kTables, sizeof kTables);
  bitmap->CreateTags();
  return bitmap;
}

}  // namespace

TEST(ModelMovie, EmptyMovieHoldsHeaderControlTagsAndEnd) {
  MovieFixture f;
  f.movie.SetBackgroundColor(1.0f, 1.0f, 1.0f);
  f.Begin();
  modeltest::ReadMovie m = f.Finish();
  EXPECT_EQ(m.version, 3);
  EXPECT_EQ(m.frameCount, 0);
  // The rate is 8.8 fixed point, so 0x0C00 means 12 frames per second.
  EXPECT_EQ(m.frameRate, 0x0C00);
  // Signature, version and length take 8 bytes, rate and frame count 4, which leaves 9 for the
  // frame rectangle.
  EXPECT_EQ(m.headerSize, 21u);
  EXPECT_EQ(m.fileLength, f.stream.Bytes().size());
  EXPECT_EQ(Codes(m.tags), "9 0");
  EXPECT_EQ(m.tags[0].body, swftest::Hex("FF FF FF"));
}

TEST(ModelMovie, BackgroundComponentsRoundHalfAwayFromZero) {
  MovieFixture f;
  f.movie.SetBackgroundColor(0.5f, 1.0f, 0.0f);
  f.Begin();
  // Half of 255 is 127.5, which rounds up to 128, or 0x80.
  EXPECT_EQ(f.Finish().tags[0].body, swftest::Hex("80 FF 00"));
}

TEST(ModelMovie, BackgroundSetBeforeBeginPrecedesProtectAndAfterFollowsIt) {
  struct Case {
    bool before;
    const char* codes;
  };
  // Code 9 is the background and 24 is Protect. Protect is queued by BeginFile, so the moment the
  // colour is set decides which comes first.
  for (const Case& c : {Case{true, "9 24 0"}, Case{false, "24 9 0"}}) {
    MovieFixture f;
    f.movie.mProtect = 1;
    if (c.before) f.movie.SetBackgroundColor(0, 0, 0);
    f.Begin();
    if (!c.before) f.movie.SetBackgroundColor(0, 0, 0);
    EXPECT_EQ(Codes(f.Finish().tags), c.codes) << "background before BeginFile: " << c.before;
  }
}

// A movie of ten frames, each with a bitmap, a label, a stream block and, on two frames,
// a script; flushed after every `batch` frames and once at the end.
static std::vector<uint8_t> TenFrameMovie(uint32_t batch) {
  MovieFixture f;
  f.movie.SetBackgroundColor(1, 1, 1);
  SwfStreamSound* sound = f.movie.GetStreamSound();
  sound->mFormat.compression = 2;
  sound->mFormat.rate = 2;
  sound->mFormat.sampleSize = 1;
  sound->mFormat.samplesPerBlock = 1837;
  f.Begin();
  SwfMovieClip* clip = nullptr;
  SwfObject* object = nullptr;
  for (uint32_t i = 0; i < 10; ++i) {
    SwfFrame* frame = f.movie.NewFrame(true);
    AddBitmap(frame);
    if (i == 0) {
      // Made after the first frame's bitmap, so the clip takes id 2 and every later bitmap is
      // shifted by one.
      clip = frame->NewMovieClip();
      clip->Use();
      clip->NewFrame(false);
      clip->CreateTags();
      object = clip->NewObject();
      object->SetDepth(1);
      frame->PlaceObject(object);
    } else {
      // Element 6 is the x translation, so the clip moves by one unit per frame.
      const float m[9] = {1, 0, 0, 0, 1, 0, float(i), 0, 1};
      object->SetMatrix(m);
      frame->MoveObject(object);
    }
    frame->AddFrameLabel("f" + std::to_string(i));
    const uint8_t block[] = {uint8_t(i), 0xAA, 0xBB};
    frame->AddSoundStreamBlock(1837, 0, block, sizeof block);
    if (i == 3) frame->GetScript()->AddGetURL("http://example.com/", SwfScript::kWindowBlank);
    if (i == 9) frame->GetScript()->AddStop();
    // A batch of 0 means no flush inside the loop, and testing it first avoids a division by zero.
    // A batch of 4 flushes after the fourth and eighth frames, leaving two for the final flush.
    if (batch != 0 && (i + 1) % batch == 0) f.movie.FlushFrames();
  }
  f.movie.FlushFrames();
  f.movie.EndFile();
  return f.stream.Bytes();
}

TEST(ModelMovie, FlushingInBatchesGivesTheSameBytesAsOneFlush) {
  // The unbatched movie is the reference; the others must match it byte for byte, ids and tag
  // order included.
  std::vector<uint8_t> once = TenFrameMovie(0);
  EXPECT_EQ(TenFrameMovie(4), once);
  EXPECT_EQ(TenFrameMovie(1), once);

  modeltest::ReadMovie m = ReadSwf(once);
  EXPECT_EQ(m.frameCount, 10);
  // Background, the stream head, then per frame: definitions, control tags in the order
  // added, DoAction when scripted, ShowFrame.
  const std::string start = "9 18 21 39 26 43 19 1 21 26 43 19 1 21 26 43 19 1 21 26 43 19 12 1 ";
  // Compares only the first four frames, which are enough to cover the clip's definition and the
  // first script.
  EXPECT_EQ(Codes(m.tags).substr(0, start.size()), start);
  std::vector<modeltest::ReadTag> bitmaps = modeltest::TagsOfCode(m.tags, 21);
  ASSERT_EQ(bitmaps.size(), 10u);
  // Ids start at 1 and rise in the order the characters were made: bitmap 1, clip 2, ...
  EXPECT_EQ(bitmaps[0].CharacterId(), 1);
  EXPECT_EQ(modeltest::TagsOfCode(m.tags, 39)[0].CharacterId(), 2);
  // Bitmap 1 and the clip take ids 1 and 2, so the second frame's bitmap (i = 1) has id 3, and so
  // on up to 11.
  for (size_t i = 1; i < bitmaps.size(); ++i) EXPECT_EQ(bitmaps[i].CharacterId(), i + 2);
  // Only frames 3 and 9 have actions; the others get no DoAction at all.
  EXPECT_EQ(modeltest::TagsOfCode(m.tags, 12).size(), 2u);
}

TEST(ModelMovie, FrameNumbersRunOnAcrossFlushes) {
  MovieFixture f;
  f.Begin();
  // Numbers start at 0 and are not reset by a flush, while the header's frame count is a total, 3
  // here.
  EXPECT_EQ(f.movie.NewFrame(true)->FrameNumber(), 0u);
  EXPECT_EQ(f.movie.NewFrame(true)->FrameNumber(), 1u);
  f.movie.FlushFrames();
  EXPECT_EQ(f.movie.NewFrame(true)->FrameNumber(), 2u);
  modeltest::ReadMovie m = f.Finish();
  EXPECT_EQ(m.frameCount, 3);
  EXPECT_EQ(Codes(m.tags), "1 1 1 0");
}

TEST(ModelMovie, StreamSoundIsTheSameObjectUntilTheFirstFlush) {
  MovieFixture f;
  f.Begin();
  SwfStreamSound* first = f.movie.GetStreamSound();
  EXPECT_EQ(f.movie.GetStreamSound(), first);
  // A stream sound is not a character in the dictionary, so it uses up no id.
  EXPECT_EQ(first->CharacterId(), 0u);
  f.movie.FlushFrames();
  EXPECT_FALSE(f.movie.HasStreamSound());
  // The stream head is written by the flush even though the movie has no frames, and it is not
  // repeated at the end.
  EXPECT_EQ(Codes(f.Finish().tags), "18 0");
}

TEST(ModelMovie, MovieLevelDefinitionsWaitUntilReady) {
  MovieFixture f;
  f.Begin();
  // Belongs to the movie and not to a frame. That is why being unfinished only delays it, whereas
  // an unfinished definition inside a frame makes the flush throw.
  SwfJPEGBitmap* bitmap = f.movie.NewJPEGBitmap();
  bitmap->Use();
  bitmap->SetImageData(kImage, sizeof kImage);
  f.movie.NewFrame(true);
  f.movie.FlushFrames();  // not ready: stays pending, no error
  bitmap->CreateTags();
  f.movie.NewFrame(true);
  // The bitmap comes out with the second frame, before its ShowFrame. No table data was set, so it
  // is written as code 6 and not as 21.
  EXPECT_EQ(Codes(f.Finish().tags), "1 6 1 0");
}

TEST(ModelMovie, UnfinishedFrameDefinitionFailsWithCode5BeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::function<void(SwfJPEGBitmap*)> prepare;
  };
  const Case cases[] = {
      {"used, never finished", [](SwfJPEGBitmap* b) { b->Use(); }},
      {"finished without Use", [](SwfJPEGBitmap* b) { b->CreateTags(); }},
  };
  for (const Case& c : cases) {
    MovieFixture f;
    f.movie.SetBackgroundColor(0, 0, 0);
    f.Begin();
    size_t header = f.stream.Bytes().size();
    // A finished frame goes ahead of the broken one to show that the whole batch is checked before
    // writing: even this frame stays out of the file.
    SwfFrame* ready = f.movie.NewFrame(true);
    AddBitmap(ready);
    SwfFrame* frame = f.movie.NewFrame(true);
    c.prepare(frame->NewJPEGBitmap());
    try {
      f.movie.FlushFrames();
      // ADD_FAILURE lets the loop reach the next case, where FAIL would leave the test.
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const SwfException& e) {
      EXPECT_EQ(e.code, 5) << c.what;
      // The exception points at the frame holding the unfinished definition, not at the bitmap
      // itself.
      EXPECT_EQ(e.object, frame) << c.what;
    }
    EXPECT_EQ(f.stream.Bytes().size(), header) << c.what;
    // The file is still ended consistently: no frame reached it.
    f.movie.EndFile();
    modeltest::ReadMovie m = ReadSwf(f.stream.Bytes());
    EXPECT_EQ(m.frameCount, 0) << c.what;
    // Only End is left: the failed flush dropped the queued background tag along with both frames.
    EXPECT_EQ(Codes(m.tags), "0") << c.what;
  }
}

TEST(ModelMovie, FrameCountAfterAFailureCountsTheShowFramesWritten) {
  MovieFixture f;
  f.Begin();
  for (int i = 0; i < 4; ++i) AddBitmap(f.movie.NewFrame(true));
  f.movie.FlushFrames();
  for (int i = 0; i < 4; ++i) f.movie.NewFrame(true)->NewJPEGBitmap()->Use();
  EXPECT_THROW(f.movie.FlushFrames(), SwfException);
  f.movie.EndFile();
  modeltest::ReadMovie m = ReadSwf(f.stream.Bytes());
  // FrameCount counts the frames made, 4 + 4, while the header must agree with the 4 ShowFrame
  // tags that reached the file.
  EXPECT_EQ(f.movie.FrameCount(), 8u);
  EXPECT_EQ(m.frameCount, 4);
  EXPECT_EQ(modeltest::TagsOfCode(m.tags, 1).size(), 4u);
  EXPECT_EQ(m.fileLength, f.stream.Bytes().size());
}

TEST(ModelMovie, EndFileWritesTheFramesMadeSinceTheLastFlush) {
  MovieFixture f;
  f.Begin();
  AddBitmap(f.movie.NewFrame(true));
  f.movie.FlushFrames();
  AddBitmap(f.movie.NewFrame(true));
  f.movie.NewFrame(true);
  f.movie.EndFile();
  modeltest::ReadMovie m = ReadSwf(f.stream.Bytes());
  // One frame was flushed earlier and two are written by EndFile itself, the last of them empty.
  EXPECT_EQ(m.frameCount, 3);
  EXPECT_EQ(modeltest::TagsOfCode(m.tags, 1).size(), 3u);
  EXPECT_EQ(m.fileLength, f.stream.Bytes().size());
}

TEST(ModelMovie, EndFileReportsFramesItCannotWriteAndStillEndsTheFile) {
  MovieFixture f;
  f.Begin();
  AddBitmap(f.movie.NewFrame(true));
  f.movie.FlushFrames();
  SwfFrame* broken = f.movie.NewFrame(true);
  broken->NewJPEGBitmap()->Use();  // a bitmap without data cannot be written
  try {
    // EndFile flushes first, so it throws for the broken frame, yet the End tag and the header
    // fields are still written.
    f.movie.EndFile();
    ADD_FAILURE() << "no exception";
  } catch (const SwfException& e) {
    EXPECT_EQ(e.object, broken);
  }
  modeltest::ReadMovie m = ReadSwf(f.stream.Bytes());
  EXPECT_EQ(m.frameCount, 1);
  EXPECT_EQ(m.fileLength, f.stream.Bytes().size());
  EXPECT_EQ(Codes(m.tags).back(), '0');
}

TEST(ModelMovie, StreamFailureGivesCode4WithTheWriter) {
  MovieFixture f;
  f.Begin();
  AddBitmap(f.movie.NewFrame(true));
  f.stream.FailAfter(3);
  try {
    f.movie.FlushFrames();
    FAIL() << "no exception";
  } catch (const SwfException& e) {
    EXPECT_EQ(e.code, 4);
    ASSERT_NE(e.message, nullptr);
    EXPECT_STREQ(e.message, "Attempt to write a byte to the output stream failed.");
    // The exception carries the writer that failed, so its object is neither null nor the movie.
    EXPECT_NE(e.object, nullptr);
    EXPECT_NE(e.object, &f.movie);
  }
  // The queue is emptied even when the stream fails, so the tags of a broken batch are not kept
  // for another try.
  EXPECT_EQ(f.movie.QueuedTagCount(), 0u);
  EXPECT_EQ(f.movie.FramesWritten(), 0u);
}

TEST(ModelMovie, WritingWithoutBeginFileIsAnError) {
  SwfAnimation movie;
  movie.NewFrame(true);
  EXPECT_THROW(movie.FlushFrames(), SwfException);
  EXPECT_THROW(movie.EndFile(), SwfException);
}

TEST(ModelMovie, CharacterIdsStopAt65535WithAnErrorOfTheirOwn) {
  SwfAnimation movie;
  uint32_t last = 0;
  // An id is taken when the character is made, before Use or any data, so unfinished bitmaps are
  // enough to use up the 16-bit range.
  for (uint32_t i = 0; i < 65535; ++i) last = movie.NewJPEGBitmap()->CharacterId();
  EXPECT_EQ(last, 65535u);
  try {
    movie.NewJPEGBitmap();
    FAIL() << "no exception";
  } catch (const SwfException& e) {
    EXPECT_EQ(e.code, swf_model_error::kCharacterIdsExhausted);
    EXPECT_NE(e.message, nullptr);
  }
  // The refused bitmap is not added to the list, so a failed call leaves the movie as it was.
  EXPECT_EQ(movie.MovieDefinitions().size(), 65535u);
}

TEST(ModelMovie, SequencesHoldAtMost65535Frames) {
  SwfAnimation movie;
  // The header holds the frame count in 16 bits, which makes 65535 the highest number it can
  // state.
  for (uint32_t i = 0; i < 65535; ++i) movie.NewFrame(false);
  try {
    movie.NewFrame(false);
    FAIL() << "no exception";
  } catch (const SwfException& e) {
    EXPECT_EQ(e.code, swf_model_error::kTooManyFrames);
    EXPECT_NE(e.message, nullptr);
  }
  EXPECT_EQ(movie.FrameCount(), 65535u);
}

namespace {

// A movie whose file-length limit is small enough to reach in a test.
class SmallLimitMovie : public SwfAnimation {
public:
  // Lowers the limit inherited from SwfAnimation, so a test need not build a huge file.
  explicit SmallLimitMovie(uint64_t limit) { mMaxFileLength = limit; }
};

}  // namespace

TEST(ModelMovie, AFileBeyondTheHeaderLengthLimitIsRefusedBeforeWriting) {
  SmallLimitMovie movie(60);
  swftest::MemoryByteStream stream;
  movie.BeginFile(&stream, 3);
  AddBitmap(movie.NewFrame(true));
  movie.FlushFrames();  // header 14, bitmap 14, ShowFrame 2, End 2: 32 bytes
  size_t before = stream.Bytes().size();
  AddBitmap(movie.NewFrame(true));
  AddBitmap(movie.NewFrame(true));
  try {
    // Two more frames would add 2 * (14 + 2) = 32 bytes to the 32 already counted, and 64 exceeds
    // the limit of 60. The length is worked out before any byte goes out.
    movie.FlushFrames();
    FAIL() << "no exception";
  } catch (const SwfException& e) {
    EXPECT_EQ(e.code, swf_model_error::kFileTooLarge);
  }
  EXPECT_EQ(stream.Bytes().size(), before);
  // The refused frames are gone by now, so ending the file succeeds and the header counts only the
  // first frame.
  movie.EndFile();
  EXPECT_EQ(ReadSwf(stream.Bytes()).frameCount, 1);
}
