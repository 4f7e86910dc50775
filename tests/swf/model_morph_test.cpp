// Morph shapes: one DefineMorphShape from a start and an end shape and their fills.
#include <gtest/gtest.h>

#include "support/model_movie_fixture.h"
#include "swf/model/fill_style.h"
#include "swf/model/frame.h"
#include "swf/model/morph.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"

using modeltest::Codes;

namespace {

// Marks the shape as used and then traces a closed square whose top edge lies on y = 0. No fill is
// set here, because a morph takes its fills from SetStartFill and SetEndFill.
void Square(SwfShape* shape, float x, float size) {
  shape->Use();
  shape->MoveTo(x, 0.0f);
  shape->LineTo(x + size, 0.0f);
  shape->LineTo(x + size, size);
  shape->LineTo(x, size);
  shape->ClosePath();
}

// Returns the offset just past a RECT starting at `at`. The top five bits of its first byte give
// the width of four fields, and adding 7 rounds up to whole bytes: width 9 gives 5 + 36 = 41 bits,
// so 6 bytes.
uint32_t RectEnd(const std::vector<uint8_t>& body, uint32_t at) {
  uint32_t nbits = body.at(at) >> 3;
  return at + (5 + 4 * nbits + 7) / 8;
}

}  // namespace

TEST(ModelMorph, MixedFillKindsAreRefusedOnce) {
  SwfAnimation movie;
  SwfMorph* morph = movie.NewMorph();
  testing::internal::CaptureStdout();
  morph->SetStartFill(SwfSolidFill(1.0f, 0.0f, 0.0f, 1.0f));
  SwfGradientFill gradient(0);
  gradient.AddEntry(0.0f, 0.0f, 1.0f, 1.0f, 0);
  // The start fill has already fixed the kind as solid, so this gradient is turned down with a
  // message on stdout and mFillKind keeps its value.
  morph->SetEndFill(gradient);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR (SwfMorph): can't morph mixed fill types.\n");
  EXPECT_EQ(morph->mFillKind, SwfMorph::kFillSolid);
}

TEST(ModelMorph, NewShapeServesAsStartAndEndUntilReplaced) {
  SwfAnimation movie;
  SwfMorph* morph = movie.NewMorph();
  EXPECT_EQ(morph->NewClippingShape(), nullptr);
  SwfShape* both = morph->NewShape();
  EXPECT_EQ(morph->StartShape(), both);
  EXPECT_EQ(morph->EndShape(), both);
  EXPECT_TRUE(both->Deferred());
  // Replacing the start leaves the end on the shape that NewShape made, so the two ends now
  // differ.
  SwfShape* start = morph->NewStartShape();
  EXPECT_NE(start, both);
  EXPECT_EQ(morph->EndShape(), both);
  both->Use();
  both->CreateTags();  // deferred: only the morph finishes it
  EXPECT_EQ(both->TagState(), SwfDefinition::kStateInUse);
}

TEST(ModelMorph, GradientMorphIsWrittenWithItsFrame) {
  modeltest::MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  SwfMorph* morph = frame->NewMorph();
  morph->Use();
  Square(morph->NewStartShape(), 0.0f, 10.0f);
  Square(morph->NewEndShape(), 20.0f, 5.0f);
  // The ends get different numbers of entries on purpose, two against one, so the morph has to
  // cope with unequal gradients.
  SwfGradientFill start(0), end(0);
  start.AddEntry(1.0f, 0.0f, 0.0f, 1.0f, 0);
  start.AddEntry(0.0f, 0.0f, 1.0f, 1.0f, 255);
  end.AddEntry(0.0f, 1.0f, 0.0f, 1.0f, 128);
  morph->SetStartFill(start);
  morph->SetEndFill(end);
  morph->CreateTags();
  ASSERT_EQ(morph->TagState(), SwfDefinition::kStateReady);
  SwfMorphingObject* object = morph->NewMorphingObject();
  object->SetDepth(1);
  // Ratios run from 0 to 65535, so this shows the morph about halfway.
  object->mRatio = 32768;
  frame->PlaceObject(object);
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "46 26 1 0");
  const std::vector<uint8_t>& body = m.tags[0].body;
  EXPECT_EQ(m.tags[0].CharacterId(), morph->CharacterId());
  // The body opens with a two-byte character id, then the start and end bounds, so two RectEnd
  // steps lead to the offset field.
  uint32_t at = RectEnd(body, RectEnd(body, 2));
  uint32_t offset = body.at(at) | body.at(at + 1) << 8 | body.at(at + 2) << 16 | body.at(at + 3) << 24;
  at += 4;
  EXPECT_EQ(body.at(at), 1);         // one morph fill style
  EXPECT_EQ(body.at(at + 1), 0x10);  // linear gradient
  // The offset counts from the byte after its own four-byte field, which is why `at` moves on by 4
  // before this check.
  EXPECT_LT(at + offset, body.size());
  EXPECT_EQ(m.tags[1].body[0], 0x12);  // character and ratio
}

TEST(ModelMorph, SolidMorphWritesASolidMorphFillThatItsEdgesSelect) {
  modeltest::MovieFixture f;
  f.Begin();
  SwfMorph* morph = f.movie.NewFrame(true)->NewMorph();
  morph->Use();
  Square(morph->NewShape(), 0.0f, 4.0f);
  morph->SetStartFill(SwfSolidFill(1.0f, 0.0f, 0.0f, 1.0f));
  morph->SetEndFill(SwfSolidFill(0.0f, 0.0f, 1.0f, 0.5f));
  morph->CreateTags();
  modeltest::ReadMovie m = f.Finish();
  ASSERT_EQ(Codes(m.tags), "46 1 0");
  const std::vector<uint8_t>& body = m.tags[0].body;
  uint32_t at = RectEnd(body, RectEnd(body, 2)) + 4;
  // One solid morph fill: start red, end half-transparent blue; no line styles.
  std::vector<uint8_t> styles(body.begin() + at, body.begin() + at + 11);
  // The alpha of 0.5 becomes 127.5 on the 255 scale and rounds up to 0x80. The eleven bytes are
  // one count, one type, two RGBA colours and the line style count.
  EXPECT_EQ(styles, swftest::Hex("01 00 FF 00 00 FF 00 00 FF 80 00"));
}
