// Movie clips and buttons, and the order in which characters that refer to each other go out.
#include <gtest/gtest.h>

#include "support/model_movie_fixture.h"
#include "swf/model/bitmap.h"
#include "swf/model/button.h"
#include "swf/model/fill_style.h"
#include "swf/model/shape.h"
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

// A finished clip without frames, which can be placed or used as a button character. Its sprite
// holds just an End tag. The clip takes its id when it is made, so where a test calls this decides
// the ids it expects.
SwfMovieClip* EmptyClip(SwfFrame* frame) {
  SwfMovieClip* clip = frame->NewMovieClip();
  clip->Use();
  clip->CreateTags();
  return clip;
}

}  // namespace

// Placing and removing through the clip's own frames must leave the main timeline with the two
// definitions, ShowFrame and End.
TEST(ModelClip, FramesOfAClipGoIntoItsSpriteWithTheirCount) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfMovieClip* inner = EmptyClip(frame);
  SwfMovieClip* clip = frame->NewMovieClip();
  clip->Use();
  SwfObject* object = inner->NewObject();
  object->SetDepth(1);
  SwfFrame* c0 = clip->NewFrame(false);
  c0->PlaceObject(object);
  SwfFrame* c1 = clip->NewFrame(false);
  c1->RemoveObject(object);
  c1->GetScript()->AddStop();
  clip->NewFrame(false);
  clip->CreateTags();
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "39 39 1 0");
  const modeltest::ReadTag& sprite = m.tags[1];
  EXPECT_EQ(sprite.CharacterId(), 2);
  EXPECT_EQ(sprite.spriteFrames, 3);
  // Frame one places and shows; frame two removes, runs its script and shows; frame three is empty
  // and only shows. That is three ShowFrames, matching the sprite's frame count, before the End
  // tag.
  EXPECT_EQ(Codes(sprite.nested), "26 1 5 12 1 1 0");
  EXPECT_EQ(m.tags[0].spriteFrames, 0);
  EXPECT_EQ(Codes(m.tags[0].nested), "0");
}

// The stream head goes at the start of the sprite, before the clip's first block, and not on the
// main timeline.
TEST(ModelClip, ClipStreamSoundGoesIntoTheSprite) {
  MovieFixture f;
  f.Begin();
  SwfMovieClip* clip = f.movie.NewFrame(true)->NewMovieClip();
  clip->Use();
  clip->GetStreamSound()->mFormat.compression = 2;
  const uint8_t block[] = {1, 2};
  clip->NewFrame(false)->AddSoundStreamBlock(576, 0, block, 2);
  clip->CreateTags();
  modeltest::ReadMovie m = f.Finish();
  EXPECT_EQ(Codes(m.tags[0].nested), "18 19 1 0");
}

// The objects hold depth and state while the clip holds the definition. Two objects from one clip
// therefore give two placements, both naming id 1, after a single sprite.
TEST(ModelClip, AClipPlacedTwiceIsDefinedOnce) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfMovieClip* clip = EmptyClip(frame);
  for (uint32_t depth : {1u, 2u}) {
    SwfObject* object = clip->NewObject();
    object->SetDepth(depth);
    frame->PlaceObject(object);
  }
  EXPECT_EQ(f.movie.DisplayObjects().size(), 2u);
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "39 26 26 1 0");
  EXPECT_EQ(m.tags[1].body, Hex("02 01 00 01 00"));
  EXPECT_EQ(m.tags[2].body, Hex("02 02 00 01 00"));
}

TEST(ModelButton, OnlyTheUpCharacterServesEveryState) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfMovieClip* up = EmptyClip(frame);
  SwfPushButton* button = frame->NewPushButton();
  button->Use();
  button->SetUpCharacter(up);
  // A push button refuses condition 128, and also 3, which combines two condition bits. A refused
  // condition gives null, so callers must check before adding actions.
  EXPECT_EQ(button->GetScript(128), nullptr);
  EXPECT_EQ(button->GetScript(3), nullptr);
  SwfButtonScript* script = button->GetScript(8);
  ASSERT_NE(script, nullptr);
  // The first call for a condition makes its script and later calls return the same one, so
  // actions added through either pointer end up together.
  EXPECT_EQ(button->GetScript(8), script);
  script->AddPlay();
  button->CreateTags();
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "39 34 1 0");
  // id 2, flags 0, action offset 2 + four 8-byte records + the end byte = 35; each record:
  // state flags, character 1, layer, identity MATRIX (04 00), CXFORMWITHALPHA without
  // terms (28).
  EXPECT_EQ(m.tags[1].body,
            Hex("02 00 00 23 00"
                " 0F 01 00 01 00 04 00 28 0E 01 00 02 00 04 00 28 0C 01 00 03 00 04 00 28"
                " 08 01 00 04 00 04 00 28 00"
                " 00 00 08 00 06 00"));
}

// The two kinds accept different conditions: 128 only works on the menu button here, 16 only on
// the push button. GetScript makes a script on demand while FindScript only looks, which is why
// FindScript checks the removal.
TEST(ModelButton, MenuButtonsTrackAsMenuAndAcceptTheirConditions) {
  SwfAnimation movie;
  SwfMenuButton* menu = movie.NewMenuButton();
  EXPECT_NE(menu->GetScript(128), nullptr);
  EXPECT_EQ(menu->GetScript(16), nullptr);
  SwfPushButton* push = movie.NewPushButton();
  EXPECT_NE(push->GetScript(16), nullptr);
  push->RemoveScript(16);
  EXPECT_EQ(push->FindScript(16), nullptr);
}

TEST(ModelOrder, CharactersGoOutBeforeTheCharactersThatReferToThem) {
  MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  // Made first, written last: the button shows the outer clip, which places the inner one.
  SwfPushButton* button = frame->NewPushButton();      // id 1
  SwfMovieClip* outer = frame->NewMovieClip();         // id 2
  SwfMovieClip* inner = EmptyClip(frame);              // id 3
  outer->Use();
  SwfObject* object = inner->NewObject();
  object->SetDepth(1);
  outer->NewFrame(false)->PlaceObject(object);
  outer->CreateTags();
  button->Use();
  button->SetUpCharacter(outer);
  button->CreateTags();
  SwfObject* placed = button->NewObject();
  placed->SetDepth(1);
  frame->PlaceObject(placed);
  modeltest::ReadMovie m = f.Finish();
  // Ids follow the order of creation but the tags follow the references, so the definitions come
  // out as 3, 2, 1. The frame's placement of the button comes after all three.
  ASSERT_EQ(Codes(m.tags), "39 39 34 26 1 0");
  EXPECT_EQ(m.tags[0].CharacterId(), 3);
  EXPECT_EQ(m.tags[1].CharacterId(), 2);
  EXPECT_EQ(m.tags[2].CharacterId(), 1);
}

// A frame can only use characters defined by the time it is written. Here frame one refers to a
// clip that belongs to frame two, either directly or through a clip of its own.
TEST(ModelOrder, AReferenceToACharacterNotYetDefinedFailsWithCode5) {
  struct Case {
    const char* what;
    bool placeInFrame;
  };
  for (const Case& c : {Case{"placed by a clip", false}, Case{"placed by the frame", true}}) {
    MovieFixture f;
    f.Begin();
    SwfFrame* first = f.movie.NewFrame(true);
    SwfFrame* second = f.movie.NewFrame(true);
    SwfMovieClip* later = EmptyClip(second);
    SwfObject* object = later->NewObject();
    if (c.placeInFrame) {
      first->PlaceObject(object);
    } else {
      SwfMovieClip* clip = first->NewMovieClip();
      clip->Use();
      clip->NewFrame(false)->PlaceObject(object);
      clip->CreateTags();
    }
    // Taken before the flush so that the check below can show that the failing frame wrote nothing
    // at all, not even the definitions it could have made.
    size_t header = f.stream.Bytes().size();
    try {
      f.movie.FlushFrames();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const SwfException& e) {
      EXPECT_EQ(e.code, 5) << c.what;
      // The exception names the frame being written, even when the reference sits inside a clip of
      // that frame.
      EXPECT_EQ(e.object, first) << c.what;
    }
    EXPECT_EQ(f.stream.Bytes().size(), header) << c.what;
  }
}

// A character made on the movie belongs to no frame. While the bitmap is unfinished the clip is
// held back without an error, and the frame, which uses neither, is written without them. Once the
// bitmap has its tags, finishing the file writes bitmap 6 and then clip 39.
TEST(ModelOrder, AMovieLevelCharacterWaitsForWhatItRefersTo) {
  MovieFixture f;
  f.Begin();
  SwfMovieClip* clip = f.movie.NewMovieClip();  // id 1, refers to the bitmap
  SwfJPEGBitmap* bitmap = f.movie.NewJPEGBitmap();  // id 2, finished later
  bitmap->Use();
  const uint8_t image[] = {1};
  bitmap->SetImageData(image, 1);
  clip->Use();
  clip->NewFrame(false)->PlaceObject(bitmap->NewObject());
  clip->CreateTags();
  f.movie.NewFrame(true);
  f.movie.FlushFrames();
  bitmap->CreateTags();
  modeltest::ReadMovie m = f.Finish();
  EXPECT_EQ(Codes(m.tags), "1 6 39 0");
}

TEST(ModelOrder, ABitmapGoesOutBeforeTheShapeItFillsAndAShapeBeforeTheClipPlacingIt) {
  MovieFixture f;
  f.movie.mFlags = SwfAnimation::kFlagMysteryTag;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfMovieClip* clip = frame->NewMovieClip();     // id 1
  SwfShape* shape = frame->NewShape();            // id 2
  SwfJPEGBitmap* bitmap = frame->NewJPEGBitmap();  // id 3
  bitmap->Use();
  const uint8_t image[] = {0xFF, 0xD8, 0xFF, 0xD9};
  bitmap->SetImageData(image, sizeof image);
  bitmap->CreateTags();
  shape->Use();
  // The fill refers to the bitmap, and that reference is what places the bitmap ahead of the
  // shape.
  shape->SetFillStyle(SwfBitmapFill(*bitmap, 0));
  shape->MoveTo(0, 0);
  shape->LineTo(10, 10);
  shape->CreateTags();
  clip->Use();
  clip->NewFrame(false)->PlaceObject(shape->NewObject());
  clip->CreateTags();
  frame->PlaceObject(clip->NewObject());
  modeltest::ReadMovie m = f.Finish();
  // 6 is the bitmap, 32 the shape, 39 the clip and 26 its placement. The ids were given out in the
  // opposite order, so sorting by id would put the clip before the shape it places.
  ASSERT_EQ(Codes(m.tags), "6 25 32 39 26 1 0");
  EXPECT_EQ(m.tags[0].CharacterId(), 3);
  EXPECT_EQ(m.tags[2].CharacterId(), 2);
  EXPECT_EQ(m.tags[3].CharacterId(), 1);
}
