// A frame's tags: order, PlaceObject2 bodies from objects, removal, labels, sound blocks.
#include <gtest/gtest.h>

#include <numbers>

#include "support/model_movie_fixture.h"
#include "swf/model/bitmap.h"
#include "swf/model/button.h"
#include "swf/model/frame.h"
#include "swf/model/movie_clip.h"
#include "swf/model/object.h"
#include "swf/model/script.h"
#include "swf/model/sound.h"
#include "swf/tags/swf_exception.h"

using modeltest::Codes;
using modeltest::MovieFixture;
using swftest::Hex;

namespace {

// A finished empty movie clip made in `frame`: the simplest character that can be placed.
SwfMovieClip* ReadyClip(SwfFrame* frame) {
  SwfMovieClip* clip = frame->NewMovieClip();
  clip->Use();
  clip->CreateTags();
  return clip;
}

}  // namespace

TEST(ModelFrame, EmptyFrameGivesOneShowFrame) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  // The count includes the ShowFrame, so even an empty frame has one tag.
  EXPECT_EQ(frame->TagCount(), 1u);
  EXPECT_EQ(Codes(f.Finish().tags), "1 0");
}

// The script is filled before anything is placed, yet its tag must follow both placements. The
// count of 4 is two placements, the script and ShowFrame; the clip's definition is not part of it.
TEST(ModelFrame, ScriptGoesAfterControlTagsAndBeforeShowFrame) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfMovieClip* clip = ReadyClip(frame);
  frame->GetScript()->AddStop();
  SwfObject* a = clip->NewObject();
  a->SetDepth(1);
  SwfObject* b = clip->NewObject();
  b->SetDepth(2);
  frame->PlaceObject(a);
  frame->PlaceObject(b);
  EXPECT_EQ(frame->TagCount(), 4u);
  modeltest::ReadMovie m = f.Finish();
  EXPECT_EQ(Codes(m.tags), "39 26 26 12 1 0");
  // Stop is 07, and 00 ends the actions.
  EXPECT_EQ(m.tags[3].body, Hex("07 00"));
}

// Follows one object's flags through its life. It starts off the list and anonymous; naming it
// makes it identified and changed; placing it puts it on the list and clears the change, since the
// tag now carries that state.
TEST(ModelFrame, PlaceCarriesIdAndNameOnceAndMoveCarriesNeither) {
  MovieFixture f;
  f.Begin();
  SwfFrame* first = f.movie.NewFrame(true);
  SwfMovieClip* clip = ReadyClip(first);
  SwfObject* object = clip->NewObject();
  EXPECT_EQ(object->mFlags, SwfObject::kOffList | SwfObject::kAnonymous);
  object->SetDepth(1);
  object->SetName("a");
  EXPECT_EQ(object->mFlags, SwfObject::kOffList | SwfObject::kIdentified | SwfObject::kChanged);
  first->PlaceObject(object);
  EXPECT_EQ(object->mFlags, SwfObject::kOnList | SwfObject::kIdentified);
  SwfFrame* second = f.movie.NewFrame(true);
  // Multiplying by 1 alters no colour, but setting it still sends a transform with the next move.
  object->SetColorMultiply(1, 1, 1, 1);
  second->MoveObject(object);
  EXPECT_FALSE(object->HasFlag(SwfObject::kChanged));
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "39 26 1 26 1 0");
  // flags: name 32 + character 2; depth 1; id 1; "a".
  EXPECT_EQ(m.tags[1].body, Hex("22 01 00 01 00 61 00"));
  // flags: colour transform 8 + move 1; depth; multiply terms 256 each in 10 bits.
  EXPECT_EQ(m.tags[3].body[0], 0x09);
  EXPECT_EQ(m.tags[3].U16(1), 1);
}

// The name is sent once. The first move has flags 21 (name 20 + move 1) and the text; the second
// has only the move flag and the depth.
TEST(ModelFrame, NameGivenAfterPlacementGoesOutWithTheNextMoveOnly) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfObject* object = ReadyClip(frame)->NewObject();
  object->SetDepth(2);
  frame->PlaceObject(object);
  object->SetName("late");
  frame->MoveObject(object);
  frame->MoveObject(object);
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "39 26 26 26 1 0");
  EXPECT_EQ(m.tags[1].body, Hex("02 02 00 01 00"));
  EXPECT_EQ(m.tags[2].body, Hex("21 02 00 6C 61 74 65 00"));
  EXPECT_EQ(m.tags[3].body, Hex("01 02 00"));
}

TEST(ModelFrame, PlacementBodiesFromObjectState) {
  struct Case {
    const char* what;
    void (*set)(SwfObject*);
    const char* body;
  };
  // The first byte adds the flags of the parts present: character 2, matrix 4, colour transform 8,
  // ratio 10 hex. The packed numbers are signed, so 256 needs nine bits and a sign bit, 128 needs
  // eight and a sign bit, and 80 needs seven and a sign bit. Ratio 300 is 2C 01.
  const Case cases[] = {
      // CXFORMWITHALPHA: no add, multiply, 10 bits: 256 256 256 128.
      {"multiply (1, 1, 1, 0.5)", [](SwfObject* o) { o->SetColorMultiply(1, 1, 1, 0.5f); },
       "0A 01 00 01 00 69 00 40 10 02 00"},
      // 0.5 x 256 = 128 for every term: 9 bits each.
      {"multiply 0.5", [](SwfObject* o) { o->SetColorMultiply(0.5f, 0.5f, 0.5f, 0.5f); },
       "0A 01 00 01 00 65 00 80 40 20 00"},
      // MATRIX: no scale, no rotate, 8 bits: 60, 80 twips.
      {"matrix translated (3, 4) px",
       [](SwfObject* o) {
         const float m[9] = {1, 0, 0, 0, 1, 0, 3, 4, 1};
         o->SetMatrix(m);
       },
       "06 01 00 01 00 10 78 A0"},
      {"ratio", [](SwfObject* o) { o->mRatio = 300; }, "12 01 00 01 00 2C 01"},
  };
  for (const Case& c : cases) {
    MovieFixture f;
    f.Begin();
    SwfFrame* frame = f.movie.NewFrame(true);
    SwfObject* object = ReadyClip(frame)->NewObject();
    object->SetDepth(1);
    // The state has to be set before placing, because the placement tag is built from what the
    // object holds at that point.
    c.set(object);
    frame->PlaceObject(object);
    modeltest::ReadMovie m = f.Finish();
    ASSERT_EQ(m.tags.size(), 4u) << c.what;
    EXPECT_EQ(m.tags[1].body, Hex(c.body)) << c.what;
  }
}

// A placement and a removal in the same frame do not cancel out. Both tags are written in call
// order, and the object is back off the list, so it could be placed again.
TEST(ModelFrame, RemoveAfterPlaceInOneFrameGivesBothTags) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfObject* object = ReadyClip(frame)->NewObject();
  object->SetDepth(1);
  frame->PlaceObject(object);
  frame->RemoveObject(object);
  EXPECT_EQ(object->mFlags & (SwfObject::kOnList | SwfObject::kOffList), SwfObject::kOffList);
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "39 26 5 1 0");
  EXPECT_EQ(m.tags[2].body, Hex("01 00 01 00"));
}

TEST(ModelFrame, ClippingObjectWritesItsClipDepthLast) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfMovieClip* clip = ReadyClip(frame);
  // A clipping object as a clipping shape would make it, here on a clip.
  SwfClippingObject mask;
  // NewObject would tie the object to its character; this one is built directly, so the character
  // has to be set by hand.
  mask.mCharacter = clip;
  mask.SetDepth(3);
  mask.SetName("m");
  mask.mClipDepth = 7;
  frame->PlaceClippingObject(&mask);
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "39 26 1 0");
  // 62 is clip depth 40 + name 20 + character 2. Depth 3, id 1 and the name "m" with its zero byte
  // follow, then clip depth 7.
  EXPECT_EQ(m.tags[1].body, Hex("62 03 00 01 00 6D 00 07 00"));
}

// A frame takes several labels and writes them in the order given, each ending in a zero byte.
TEST(ModelFrame, LabelsAndSoundBlocks) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  frame->AddFrameLabel("intro");
  frame->AddFrameLabel(std::string("x"));
  std::vector<uint8_t> data(417, 0x5A);
  frame->AddSoundStreamBlock(1152, 0, data.data(), static_cast<uint32_t>(data.size()));
  data.assign(data.size(), 0);  // the frame keeps its own copy
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "43 43 19 1 0");
  EXPECT_EQ(m.tags[0].body, Hex("69 6E 74 72 6F 00"));
  EXPECT_EQ(m.tags[1].body, Hex("78 00"));
  // Two 16-bit fields, the sample count and the seek value, come before the 417 data bytes: 4 +
  // 417 = 421.
  ASSERT_EQ(m.tags[2].body.size(), 421u);
  EXPECT_EQ(m.tags[2].U16(0), 1152);
  EXPECT_EQ(m.tags[2].U16(2), 0);
  EXPECT_EQ(m.tags[2].body[4], 0x5A);
  EXPECT_EQ(m.tags[2].body[420], 0x5A);
}

// A frame made with `false` returns null from each of these methods and records no definition, so
// callers must check the result.
TEST(ModelFrame, FramesThatMayNotDefineMakeNothing) {
  SwfAnimation movie;
  SwfFrame* frame = movie.NewFrame(false);
  EXPECT_EQ(frame->NewJPEGBitmap(), nullptr);
  EXPECT_EQ(frame->NewRGB24Bitmap(), nullptr);
  EXPECT_EQ(frame->NewMovieClip(), nullptr);
  EXPECT_EQ(frame->NewEventSound(), nullptr);
  EXPECT_EQ(frame->NewPushButton(), nullptr);
  EXPECT_EQ(frame->NewShape(), nullptr);
  EXPECT_TRUE(frame->Definitions().empty());
  SwfMovieClip* clip = movie.NewMovieClip();
  // A clip's frame gives null even when asked for with `true`, since a sprite cannot contain
  // definitions.
  EXPECT_EQ(clip->NewFrame(true)->NewJPEGBitmap(), nullptr);
}

// Scale 1, angle 0, a move by 0 and skew 0 must not mark the object changed, or later moves would
// carry parts nobody set. A real scale then sets both its own mark and the changed flag.
TEST(ModelFrame, ObjectPartSettersThatChangeNothingLeaveTheFlags) {
  SwfAnimation movie;
  SwfObject* object = movie.NewMovieClip()->NewObject();
  uint32_t flags = object->mFlags;
  object->Scale(1.0f, 1.0f);
  object->Rotate(0.0);
  object->MoveBy(0, 0);
  object->SetSkew(0.0f, 0.0f);
  EXPECT_EQ(object->mFlags, flags);
  EXPECT_FALSE(object->mScaleSet || object->mRotationSet || object->mPositionSet || object->mSkewSet);
  object->Scale(2.0f, 1.0f);
  EXPECT_TRUE(object->mScaleSet);
  EXPECT_TRUE(object->HasFlag(SwfObject::kChanged));
}

// A quarter turn about the origin carries the position (10, 0) to (0, 10) and adds the same angle
// to the object's own rotation. The tolerance covers the angle being passed as a float.
TEST(ModelFrame, RotatingAboutAPointKeepsThatPoint) {
  SwfAnimation movie;
  SwfObject* object = movie.NewMovieClip()->NewObject();
  object->SetPosition(10.0, 0.0);
  object->RotateAbout(static_cast<float>(std::numbers::pi / 2), 0.0f, 0.0f);
  EXPECT_NEAR(object->EffectiveX(), 0.0, 1e-6);
  EXPECT_NEAR(object->EffectiveY(), 10.0, 1e-6);
  EXPECT_NEAR(object->mRotation, std::numbers::pi / 2, 1e-6);
}

// Depth and sample count are unsigned 16-bit fields, so 70000 and 65536 are too large. The seek
// value is signed and ends at 32767, so 40000 is refused too. The throw comes before a tag is
// added, leaving the frame's count at 0.
TEST(ModelFrame, ValuesBeyondTheir16BitFieldsAreRefused) {
  SwfAnimation movie;
  SwfFrame* frame = movie.NewFrame(true);
  SwfObject* object = movie.NewMovieClip()->NewObject();
  object->SetDepth(70000);
  EXPECT_THROW(frame->PlaceObject(object), SwfException);
  EXPECT_THROW(frame->RemoveObject(object), SwfException);
  const uint8_t data[] = {0};
  EXPECT_THROW(frame->AddSoundStreamBlock(65536, 0, data, 1), SwfException);
  EXPECT_THROW(frame->AddSoundStreamBlock(1, 40000, data, 1), SwfException);
  EXPECT_EQ(frame->ControlTagCount(), 0u);
}

// No fixed limit applies to a frame: 1000 labels and ShowFrame make 1001 tags, and End makes 1002
// in the file. Index 999 is the last label, "l999", directly before ShowFrame.
TEST(ModelFrame, AFrameKeepsEveryControlTagItIsGiven) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  for (int i = 0; i < 1000; ++i) frame->AddFrameLabel("l" + std::to_string(i));
  EXPECT_EQ(frame->TagCount(), 1001u);
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(m.tags.size(), 1002u);
  EXPECT_EQ(m.tags[999].body, Hex("6C 39 39 39 00"));
  EXPECT_EQ(m.tags[1000].code, 1);
}
