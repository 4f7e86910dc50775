// What the user reads when the SWF writer gives up: each of the writer's failures, raised by the
// writer itself where that is cheap, reaches the host's error report as a message of its own.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "platform/tessary/host_control.h"
#include "platform/tessary/plugin_host.h"
#include "plugin/export_command.h"
#include "swf/model/animation.h"
#include "swf/model/bitmap.h"
#include "swf/model/frame.h"
#include "swf/model/model_errors.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"
#include "swf/tags/byte_stream.h"
#include "tests/plugin/support/plugin_strings.h"

namespace pelagon {
namespace {

// Keeps no byte: the limits met here are counts, not contents.
class DiscardingStream : public OSwfByteStream {
 public:
  uint32_t Tell() override { return position_; }
  void WriteByteAt(uint32_t, uint32_t position) override { position_ = position + 1; }
  // Only the count grows, so Tell answers as if the bytes had been stored.
  void PutByte(uint32_t) override { ++position_; }

 private:
  uint32_t position_ = 0;
};

// A movie whose file-length limit can be reached without gigabytes of data.
class SmallLimitMovie : public SwfAnimation {
 public:
  // Lowers the inherited limit and nothing else, so the error still comes from the writer's own
  // check.
  explicit SmallLimitMovie(uint64_t limit) { mMaxFileLength = limit; }
};

const uint8_t kImage[] = {0xFF, 0xD8, 0xFF, 0xD9};

// Gives the frame a bitmap with its tags made, so that flushing the frame adds to the file's
// length.
void AddBitmap(SwfFrame* frame) {
  SwfJPEGBitmap* bitmap = frame->NewJPEGBitmap();
  bitmap->Use();
  bitmap->SetImageData(kImage, sizeof kImage);
  bitmap->CreateTags();
}

// Returns a copy of what the step raised, for its code and text to be checked. When nothing is
// raised the test is marked failed and an exception of code 0 lets the caller carry on; an
// exception of another type passes through to the test framework.
SwfException Caught(const std::function<void()>& step) {
  try {
    step();
  } catch (const SwfException& e) {
    return e;
  }
  ADD_FAILURE() << "the writer raised nothing";
  return SwfException(0, nullptr, nullptr);
}

// Holds what ReportSwfException needs: the host's utility suite and the plug-in's strings. As a
// member, strings_ is ready before SetUp runs and goes away only after TearDown.
class SwfErrorReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink swallows the text; the tests read it back through tessary::Messages().
    tessary::SetMessageSink([](const std::string&) {});
    const void* suite = nullptr;
    ASSERT_EQ(tessary::BasicSuite()->AcquireSuite(QXGP_UTILITY_SUITE, 3, &suite), 0);
    utility_ = static_cast<const QXGP_UtilitySuite3*>(suite);
  }
  void TearDown() override {
    tessary::BasicSuite()->ReleaseSuite(QXGP_UTILITY_SUITE, 3);
    tessary::SetMessageSink(nullptr);
  }
  // The one message the user sees for `error` caught at `site`, "" when there is none.
  std::string Message(const SwfException& error, int32_t site = 14, QXErr expected = 1) {
    // Cleared first, so that what is found afterwards comes from this one call.
    tessary::ClearMessages();
    EXPECT_EQ(ReportSwfException(site, utility_, error), expected) << error.code;
    EXPECT_LE(tessary::Messages().size(), 1u);
    return tessary::Messages().empty() ? "" : tessary::Messages().front();
  }

  testing::PluginStrings strings_;
  const QXGP_UtilitySuite3* utility_ = nullptr;
};

TEST_F(SwfErrorReport, TheCharacterIdsRunOut) {
  SwfAnimation movie;
  // Creating a bitmap is enough to use up an id; none of these gets data or tags. Ids are 16 bits
  // wide, so 65,535 creations succeed and the next one must raise.
  for (uint32_t i = 0; i < 65535; ++i) movie.NewJPEGBitmap();
  const SwfException e = Caught([&] { movie.NewJPEGBitmap(); });
  EXPECT_EQ(e.code, swf_model_error::kCharacterIdsExhausted);
  const std::string m = Message(e);
  EXPECT_NE(m.find("65,535"), std::string::npos) << m;
  EXPECT_NE(m.find("rasterise fewer frames"), std::string::npos) << m;
  // The number in brackets is the site passed to the report, here Message's default.
  EXPECT_NE(m.find("(14)"), std::string::npos) << m;
}

TEST_F(SwfErrorReport, TheFramesRunOut) {
  SwfAnimation movie;
  // The frame count in the file's header is a 16-bit field, which sets the same bound as for the
  // ids. The error comes from adding the frame, before anything is flushed.
  for (uint32_t i = 0; i < 65535; ++i) movie.NewFrame(false);
  const SwfException e = Caught([&] { movie.NewFrame(false); });
  EXPECT_EQ(e.code, swf_model_error::kTooManyFrames);
  const std::string m = Message(e);
  EXPECT_NE(m.find("65,535 frames"), std::string::npos) << m;
  EXPECT_NE(m.find("shorter work area"), std::string::npos) << m;
}

TEST_F(SwfErrorReport, TheFileWouldPassTheHeadersLengthLimit) {
  SmallLimitMovie movie(30);  // less than the header and two frames of bitmaps
  DiscardingStream stream;
  movie.BeginFile(&stream, 3);
  AddBitmap(movie.NewFrame(true));
  AddBitmap(movie.NewFrame(true));
  // Adding the frames raises nothing; the limit is met when they are written out.
  const SwfException e = Caught([&] { movie.FlushFrames(); });
  EXPECT_EQ(e.code, swf_model_error::kFileTooLarge);
  const std::string m = Message(e);
  // The text names the format's limit, that of a 32-bit length, and not the 30 bytes set for this
  // movie.
  EXPECT_NE(m.find("4 GB"), std::string::npos) << m;
}

// The multiply terms are 8.8 fixed point and their width is stored in four bits, so a signed term
// has at most 15 bits and ends at 16383. 63.99 becomes about 16381 and fits; 64 becomes 16384 and
// does not.
TEST_F(SwfErrorReport, AColourMultiplyOf64IsOutOfItsFieldsRange) {
  for (const float multiply : {63.99f, 64.0f}) {
    SwfAnimation movie;
    DiscardingStream stream;
    movie.BeginFile(&stream, 3);
    SwfFrame* frame = movie.NewFrame(true);
    SwfShape* shape = frame->NewShape();
    shape->Use();
    shape->MoveTo(0, 0);
    shape->LineTo(10, 0);
    shape->LineTo(0, 10);
    shape->ClosePath();
    shape->CreateTags();
    SwfObject* object = shape->NewObject();
    object->SetDepth(1);
    object->SetColorMultiply(multiply, 1, 1, 1);
    frame->PlaceObject(object);
    // The value just under the limit must be written without an error, which shows that the
    // refusal begins at 64 and not earlier.
    if (multiply < 64) {
      EXPECT_NO_THROW(movie.FlushFrames());
      continue;
    }
    const SwfException e = Caught([&] { movie.FlushFrames(); });
    EXPECT_EQ(e.code, kSwfErrorFieldOverflow);
    // The writer's own words say which field it was.
    const std::string m = Message(e, 13);
    // Has to stop the test here, since searching for a null string in the next line is undefined.
    ASSERT_NE(e.message, nullptr);
    EXPECT_NE(m.find(e.message), std::string::npos) << m;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with these words.
    EXPECT_EQ(m.rfind("a value does not fit its field in the SWF file: ", 0), 0u) << m;
    EXPECT_NE(m.find("(13)"), std::string::npos) << m;
  }
}

TEST_F(SwfErrorReport, EveryCodeHasItsOwnTextAndTheOldOnesStay) {
  // Running out of memory is the one code here that is returned as 4; the others give 1.
  EXPECT_EQ(Message(SwfException(kSwfErrorOutOfMemory, nullptr, nullptr), 11, 4), "out of memory. (11)");
  EXPECT_EQ(Message(SwfException(kSwfErrorUndefinedCharacter, nullptr, nullptr)), "undefined SWF character. (14)");
  // This code and the next show the user nothing, yet the report still returns 1.
  EXPECT_EQ(Message(SwfException(3, nullptr, nullptr)), "");
  EXPECT_EQ(Message(SwfException(kSwfErrorOutputFailed, nullptr, nullptr)), "");
  EXPECT_EQ(Message(SwfException(99, nullptr, nullptr)), "unknown error building SWF. (14)");
  // 99 is in the list so that a code lacking its own text would share the "unknown error" message
  // and be caught. The silent codes are left out, as an empty message would fail the check for the
  // site number.
  const int32_t codes[] = {kSwfErrorOutOfMemory,
                           kSwfErrorUndefinedCharacter,
                           kSwfErrorFieldOverflow,
                           kSwfErrorNoTagClass,
                           kSwfErrorBodyLengthMismatch,
                           kSwfErrorBadInput,
                           kSwfErrorInvalidGeometry,
                           swf_model_error::kCharacterIdsExhausted,
                           swf_model_error::kTooManyFrames,
                           swf_model_error::kFileTooLarge,
                           99};
  std::set<std::string> texts;
  for (const int32_t code : codes) {
    const std::string m = Message(SwfException(code, nullptr, nullptr), 14, code == kSwfErrorOutOfMemory ? 4 : 1);
    EXPECT_NE(m.find("(14)"), std::string::npos) << code << ": " << m;
    // insert reports false in `second` when an earlier code already gave the same text.
    EXPECT_TRUE(texts.insert(m).second) << code << " shares its text: " << m;
  }
}

}  // namespace
}  // namespace pelagon
