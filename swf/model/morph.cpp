/*
 * Builds one DefineMorphShape from a start shape, an end shape and up to two fills. The
 * constructor puts the still empty tag into the character; callers then draw the shapes and set
 * the fills, and CreateTags finishes the shapes and passes their bounds, fills and edges to the
 * tag. mFillKind ties the fills together: the kind accepted first binds later ones, and the casts
 * that build the morph fill rely on it. mEnd may point at the start shape or at a separately owned
 * one, so code that visits both must not handle a shared shape twice. ReleaseBuildData belongs
 * after CreateTags, because it drops the tag pointer.
 */
#include "swf/model/morph.h"

#include <algorithm>
#include <cstdio>

#include "swf/model/animation.h"
#include "swf/model/color_byte.h"
#include "swf/model/fill_style.h"
#include "swf/model/model_tags.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"
#include "swf/tags/define_morph_shape_tag.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/morph_styles.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/swf_exception.h"

namespace {

// A gradient with mKind 0 is linear and one with another value is radial. A fill class not tested
// here gives kFillNone.
uint32_t FillKind(const SwfFillStyle& fill) {
  if (auto* gradient = dynamic_cast<const SwfGradientFill*>(&fill)) {
    return gradient->mKind == 0 ? SwfMorph::kFillLinearGradient : SwfMorph::kFillRadialGradient;
  }
  if (dynamic_cast<const SwfBitmapFill*>(&fill) != nullptr) return SwfMorph::kFillBitmap;
  if (dynamic_cast<const SwfSolidFill*>(&fill) != nullptr) return SwfMorph::kFillSolid;
  return SwfMorph::kFillNone;
}

// Takes the box in pixels and keeps the order xmin, ymin, xmax, ymax; 2.53 pixels become 50.6 and
// then 51 twips.
void Twips(const SwfShape& shape, int32_t (&box)[4]) {
  double b[4];
  shape.GetBounds(b[0], b[1], b[2], b[3]);
  for (int i = 0; i < 4; ++i) box[i] = RoundHalfAway(b[i] * 20.0);
}

void SetColor(SwfColor& color, float r, float g, float b, float a) {
  color = SwfColor(ColorByte(r), ColorByte(g), ColorByte(b), ColorByte(a));
}

}  // namespace

SwfMorph::SwfMorph(SwfAnimation* movie) : SwfCharacter(movie) {
  auto tag = MakeModelTag<DefineMorphShapeTag>(46, this);
  tag->SetCharacterId(static_cast<uint16_t>(mCharacterId));
  // The plain pointer is taken before the move; from then on the character's tag list owns the tag
  // and mTag only refers to it.
  mTag = tag.get();
  AppendTag(std::move(tag));
}

SwfMorph::~SwfMorph() = default;

// The last argument makes the shape deferred, so an unforced Finish leaves it alone and CreateTags
// decides when its records are made.
std::unique_ptr<SwfShape> SwfMorph::MakeShape() {
  return SwfGuardAlloc(this, [&] { return std::make_unique<SwfShape>(mMovie, this, true); });
}

// The new shape is made before the old ones are dropped, so a failed allocation leaves the morph
// as it was. On success, earlier pointers to its shapes are no longer valid.
SwfShape* SwfMorph::NewShape() {
  std::unique_ptr<SwfShape> shape = MakeShape();
  mEndOwned.reset();
  mStart = std::move(shape);
  mEnd = mStart.get();
  return mStart.get();
}

// Leaves mEnd untouched: if neither NewShape nor NewEndShape was called, there is no end shape and
// CreateTags writes nothing.
SwfShape* SwfMorph::NewStartShape() {
  std::unique_ptr<SwfShape> shape = MakeShape();
  // A start shape that was also the end shape stays on as the end shape.
  if (mStart && mEnd == mStart.get()) mEndOwned = std::move(mStart);
  mStart = std::move(shape);
  return mStart.get();
}

// Gives the end a shape of its own. A shape from NewShape stays on as the start shape only.
SwfShape* SwfMorph::NewEndShape() {
  mEndOwned = MakeShape();
  mEnd = mEndOwned.get();
  return mEnd;
}

// The first fill, start or end, fixes the kind. Linear and radial count as different kinds, so a
// radial end fill after a linear start fill is refused and the fill stored before stays in place.
bool SwfMorph::AcceptFill(const SwfFillStyle& fill) {
  uint32_t kind = FillKind(fill);
  if (mFillKind == kFillNone) {
    mFillKind = kind;
    return true;
  }
  if (kind == mFillKind) return true;
  std::printf("ERROR (SwfMorph): can't morph mixed fill types.\n");
  return false;
}

void SwfMorph::SetStartFill(const SwfFillStyle& fill) {
  if (!AcceptFill(fill)) return;
  mStartFill = SwfGuardAlloc(this, [&] { return CloneFill(fill); });
}

void SwfMorph::SetEndFill(const SwfFillStyle& fill) {
  if (!AcceptFill(fill)) return;
  mEndFill = SwfGuardAlloc(this, [&] { return CloneFill(fill); });
}

SwfMorphingObject* SwfMorph::NewMorphingObject() {
  auto object = SwfGuardAlloc(this, [] { return std::make_unique<SwfMorphingObject>(); });
  // The downcast relies on AdoptObject returning the very object it was given.
  return static_cast<SwfMorphingObject*>(AdoptObject(std::move(object)));
}

// The morph fill of the two fills; false when there is none to write.
bool SwfMorph::AddMorphFill() {
  const SwfFillStyle* start = mStartFill.get();
  // A missing end fill means that the start fill serves both ends. An end fill alone is not
  // enough, as the next test shows.
  const SwfFillStyle* end = mEndFill ? mEndFill.get() : start;
  if (start == nullptr) return false;
  if (mFillKind == kFillSolid) {
    // A solid morph fill keeps the morph drawable: its edges select fill style 1.
    auto* a = static_cast<const SwfSolidFill*>(start);
    auto* b = static_cast<const SwfSolidFill*>(end);
    auto fill = SwfGuardAlloc(mTag, [] { return std::make_unique<TagMorphSolidFill>(); });
    fill->SetStartColor(ColorByte(a->mR), ColorByte(a->mG), ColorByte(a->mB), ColorByte(a->mA));
    fill->SetEndColor(ColorByte(b->mR), ColorByte(b->mG), ColorByte(b->mB), ColorByte(b->mA));
    mTag->FillStyles().Add(std::move(fill));
    return true;
  }
  // Bitmap fills end here: they pass AcceptFill but get no morph fill style.
  if (mFillKind != kFillLinearGradient && mFillKind != kFillRadialGradient) return false;
  auto* a = static_cast<const SwfGradientFill*>(start);
  auto* b = static_cast<const SwfGradientFill*>(end);
  if (a->mEntries.empty() || b->mEntries.empty()) return false;
  const bool radial = mFillKind == kFillRadialGradient;
  TagMorphGradientFill* fill = mTag->NewGradientFill(radial);
  size_t count = std::max(a->mEntries.size(), b->mEntries.size());
  for (size_t i = 0; i < count; ++i) {
    // Morph gradient entries come in pairs, so the shorter list repeats its last entry: with 2
    // start and 4 end entries, the start index runs 0, 1, 1, 1. The subtraction cannot wrap
    // because empty lists have already returned.
    const SwfGradientEntry& s = a->mEntries[std::min(i, a->mEntries.size() - 1)];
    const SwfGradientEntry& e = b->mEntries[std::min(i, b->mEntries.size() - 1)];
    TagMorphGradient* g = fill->AddGradient();
    g->startRatio = static_cast<uint8_t>(s.ratio & 0xFF);
    SetColor(g->startColor, s.r, s.g, s.b, s.a);
    g->endRatio = static_cast<uint8_t>(e.ratio & 0xFF);
    SetColor(g->endColor, e.r, e.g, e.b, e.a);
  }
  // Radial sizes are doubled for both ends, so an mSize of 1.5 scales by 3; linear sizes are used
  // as they are.
  const double scale = radial ? 2.0 : 1.0;
  fill->RotateStart(a->mRotation);
  fill->ScaleStartBy(a->mSize * scale, a->mSize * scale);
  fill->TranslateStart(a->mTranslateX / 20.0, a->mTranslateY / 20.0);
  fill->RotateEnd(b->mRotation);
  fill->ScaleEndBy(b->mSize * scale, b->mSize * scale);
  fill->TranslateEnd(b->mTranslateX / 20.0, b->mTranslateY / 20.0);
  return true;
}

void SwfMorph::CreateTags() {
  if (mTagState != kStateInUse || !mStart || mEnd == nullptr || mTag == nullptr) return;
  // The fill has to be in the shape before Finish, which marks the outline as filled only if there
  // is one. With a shared shape this also fills the start, so the next step finds a fill already
  // set.
  if (mEndFill) mEnd->SetFillStyle(*mEndFill);
  // The start edges select the morph fill only where the start shape selects a fill.
  if (mStartFill && mStart->Fill() == nullptr) mStart->SetFillStyle(*mStartFill);
  // The shapes are deferred, hence the forced finish. It must come before the edges are read
  // below, since it emits the edge records.
  mStart->Finish(true);
  if (mEnd != mStart.get()) mEnd->Finish(true);
  int32_t startBox[4], endBox[4];
  Twips(*mStart, startBox);
  Twips(*mEnd, endBox);
  SwfGuardAlloc(mTag, [&] {
    mTag->SetStartBounds(startBox[0], startBox[1], startBox[2], startBox[3]);
    mTag->SetEndBounds(endBox[0], endBox[1], endBox[2], endBox[3]);
    // Runs before the start edges are set because they need to know whether a fill style exists.
    bool filled = AddMorphFill();
    mTag->SetStartEdges(mStart->ShapeTag()->Shape(), filled, false);
    mTag->SetEndEdges(mEnd->ShapeTag()->Shape());
  });
  // Reached only when nothing above threw; afterwards the state test at the top turns further
  // calls into no-ops.
  mTagState = kStateReady;
}

void SwfMorph::ReleaseBuildData() {
  mTag = nullptr;
  // The shapes' own tags only served to build the morph's edges; they are never written.
  for (SwfShape* shape : {mStart.get(), mEndOwned.get()}) {
    // Null when the start shape is also the end shape, or when that shape was never made.
    if (shape == nullptr) continue;
    shape->ReleaseBuildData();
    // The returned list is discarded.
    shape->TakeTags();
  }
}
