/*
 * Turns drawing calls in pixels into the records of one shape tag. The calls add paths in twips to
 * mOutline, and Finish has the outline emit its records, for which it calls back through
 * ShapeOutline into mShapeTag. Fill, line styles and drawing must be in place before Finish, which
 * runs once and moves the state to ready; ReleaseBuildData does nothing until then. A deferred
 * shape waits for its owner to force the finish.
 */
#include "swf/model/shape.h"

#include <algorithm>

#include "swf/model/animation.h"
#include "swf/model/object.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"

namespace {

constexpr uint32_t kCodeMystery = 25;
constexpr uint32_t kCodeDefineShape = 2;
constexpr uint32_t kCodeDefineShape3 = 32;

// Whole pixels to twips; a coordinate beyond the 32-bit twip range raises SwfException.
int32_t Twips(int32_t pixels) { return TruncateToInt32(static_cast<double>(pixels) * 20.0); }
// Fractions are rounded to the nearest twip: 1.03 pixels give 20.6 and then 21.
int32_t Twips(float pixels) { return RoundHalfAway(static_cast<double>(pixels) * 20.0); }

}  // namespace

TagChangeRecord* SwfShape::ShapeOutline::NewChangeRecord() {
    return mShape.mShapeTag->Shape().NewChangeRecord();
}

TagCurveRecord* SwfShape::ShapeOutline::NewCurveRecord() {
    return mShape.mShapeTag->Shape().NewCurveRecord();
}

TagStraightLineRecord* SwfShape::ShapeOutline::NewStraightEdgeRecord() {
    return mShape.mShapeTag->Shape().NewStraightEdgeRecord();
}

TagShape* SwfShape::ShapeOutline::CurrentShapeRecords() { return mShape.mShapeTag->StylesShape(); }

void SwfShape::ShapeOutline::BeginStyleGroup() { mShape.mShapeTag->NewStylesRecord(); }

// Without a movie the flags count as 0, which selects DefineShape3, and the curve tolerance keeps
// its default. The extra tag, when its flag is set, is appended first and so precedes the shape
// tag.
SwfShape::SwfShape(SwfAnimation* movie, SwfShapeFactory* owner, bool deferred)
    : SwfCharacter(movie, owner), mDeferred(deferred) {
    const uint32_t flags = movie ? movie->mFlags : 0;
    if (flags & SwfAnimation::kFlagMysteryTag) AppendTag(TagFactory(kCodeMystery));
    const uint32_t code =
        (flags & SwfAnimation::kFlagDefineShape) ? kCodeDefineShape : kCodeDefineShape3;
    std::unique_ptr<SwfTag> tag = TagFactory(code);
    auto* shapeTag = dynamic_cast<DefineShapeTag*>(tag.get());
    if (!shapeTag) throw SwfException(kSwfErrorNoTagClass, "No shape tag class.", this);
    shapeTag->SetCharacterId(static_cast<uint16_t>(CharacterId()));
    AppendTag(std::move(tag));
    // Does not own the tag; it was moved into the character's list on the line before.
    mShapeTag = shapeTag;
    if (movie) mCurveTolerance = movie->mCurveTolerance;
}

SwfShape::~SwfShape() {
    // Paths point at the line styles, so they go first.
    mOutline.ReleaseAll();
}

SwfObject* SwfShape::NewObject() {
    SwfObject* object = SwfCharacter::NewObject();
    if (!object) return nullptr;
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    mOutline.GetBounds(xmin, ymin, xmax, ymax);
    // The centre of the bounds as they are now: a drawing from (0, 0) to (100, 40) gives (50, 20).
    // Drawing added later does not move the origin of objects already made.
    object->SetOrigin((xmin + xmax) / 2.0, (ymin + ymax) / 2.0);
    return object;
}

void SwfShape::AddReferencedIds(std::vector<uint32_t>& ids) const {
    // A shape without a fill gives a null cast here and adds nothing.
    if (const auto* bitmap = dynamic_cast<const SwfBitmapFill*>(mFill.get())) {
        ids.push_back(bitmap->mBitmapId);
    }
}

// Pointers handed out by NewLineStyle and NewDashPattern end here. Before Finish the call is
// ignored, since the outline still needs its paths and styles.
void SwfShape::ReleaseBuildData() {
    if (mTagState != kStateReady) return;
    mOutline.ReleasePaths();
    mLineStyles.clear();
    mDashPatterns.clear();
}

void SwfShape::MoveTo(int32_t x, int32_t y) {
    if (Drawing()) mOutline.MoveTo(false, Twips(x), Twips(y));
}

void SwfShape::MoveTo(float x, float y) {
    if (Drawing()) mOutline.MoveTo(false, Twips(x), Twips(y));
}

void SwfShape::LineTo(int32_t x, int32_t y) {
    if (Drawing()) mOutline.LineTo(Twips(x), Twips(y));
}

void SwfShape::LineTo(float x, float y) {
    if (Drawing()) mOutline.LineTo(Twips(x), Twips(y));
}

void SwfShape::CurveTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y) {
    CurveTo(static_cast<float>(c1x), static_cast<float>(c1y), static_cast<float>(c2x),
            static_cast<float>(c2y), static_cast<float>(x), static_cast<float>(y));
}

// Unlike lines and quadratic curves, the points go on in twips without rounding, together with the
// tolerance for the cubic.
void SwfShape::CurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (!Drawing()) return;
    const auto t = [](float v) { return static_cast<double>(v) * 20.0; };
    mOutline.CubicTo(t(c1x), t(c1y), t(c2x), t(c2y), t(x), t(y), mCurveTolerance);
}

void SwfShape::QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    if (Drawing()) mOutline.QuadTo(Twips(cx), Twips(cy), Twips(x), Twips(y));
}

void SwfShape::QuadTo(float cx, float cy, float x, float y) {
    if (Drawing()) mOutline.QuadTo(Twips(cx), Twips(cy), Twips(x), Twips(y));
}

void SwfShape::ClosePath() {
    if (Drawing()) mOutline.ClosePath();
}

// The current point is held in twips and goes back to pixels before the step is added: at x = 200
// twips, a dx of 5 gives 15 pixels, which LineTo turns into 300 twips.
void SwfShape::RLineTo(float dx, float dy) {
    const float x = static_cast<float>(mOutline.CurrentPoint().x / 20.0) + dx;
    const float y = static_cast<float>(mOutline.CurrentPoint().y / 20.0) + dy;
    LineTo(x, y);
}

void SwfShape::RQuadTo(float cdx, float cdy, float dx, float dy) {
    const float cx = static_cast<float>(mOutline.CurrentPoint().x / 20.0) + cdx;
    const float cy = static_cast<float>(mOutline.CurrentPoint().y / 20.0) + cdy;
    // The end point is relative to the control point and not to the start: from x = 0, a cdx of 10
    // and a dx of 10 end at 20.
    QuadTo(cx, cy, cx + dx, cy + dy);
}

// The shape holds a single fill, so a later call replaces it for the whole outline. It reaches the
// tag only in Finish.
void SwfShape::SetFillStyle(const SwfFillStyle& fill) { mFill = CloneFill(fill); }

// Makes a style without using it; BeginPath starts a path with it. The shape owns the style, and
// since the list holds pointers, adding more styles does not move it.
SwfLineStyle* SwfShape::NewLineStyle(float r, float g, float b, float a, float width) {
    return SwfGuardAlloc(&mOutline, [&] {
        auto style = std::make_unique<SwfLineStyle>(&mOutline);
        style->mR = r;
        style->mG = g;
        style->mB = b;
        style->mA = a;
        style->mWidth = width;
        mLineStyles.push_back(std::move(style));
        return mLineStyles.back().get();
    });
}

SwfLineStyle* SwfShape::NewLineStyle(int32_t r, int32_t g, int32_t b, int32_t a, int32_t width) {
    // Only the colour channels are divided by 255; the width stays in pixels.
    return NewLineStyle(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                        static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f,
                        static_cast<float>(width));
}

void SwfShape::SetLineStyle(float r, float g, float b, float a, float width) {
    BeginPath(NewLineStyle(r, g, b, a, width));
}

void SwfShape::SetLineStyle(int32_t r, int32_t g, int32_t b, int32_t a, int32_t width) {
    BeginPath(NewLineStyle(r, g, b, a, width));
}

void SwfShape::BeginPath(SwfLineStyle* style) {
    // The width is read at this moment, so widening the style afterwards does not enlarge the
    // padding that Finish computes. A null style leaves the maximum alone.
    if (style) mWidestLineWidth = std::max(mWidestLineWidth, style->mWidth);
    mOutline.NewPath(style);
}

SwfDashPattern* SwfShape::NewDashPattern() {
    return SwfGuardAlloc(this, [&] {
        mDashPatterns.push_back(std::make_unique<SwfDashPattern>());
        return mDashPatterns.back().get();
    });
}

void SwfShape::GetBounds(double& xmin, double& ymin, double& xmax, double& ymax) const {
    mOutline.GetBounds(xmin, ymin, xmax, ymax);
}

void SwfShape::SetBounds(double xmin, double ymin, double xmax, double ymax) {
    mOutline.SetBounds(xmin, ymin, xmax, ymax);
}

void SwfShape::SetBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    mOutline.SetBounds(xmin, ymin, xmax, ymax);
}

// Bounds set by hand win over computed ones. The result is null when there are neither.
const SwfBounds* SwfShape::Box() const {
    return mOutline.BoundsOverride() ? mOutline.BoundsOverride() : mOutline.ComputedBounds();
}

// The box is already in twips, so it is rounded without scaling; with no box all four values are
// 0.
void SwfShape::GetBoundsTwips(int32_t& xmin, int32_t& ymin, int32_t& xmax, int32_t& ymax) const {
    const SwfBounds* box = Box();
    if (!box) {
        xmin = ymin = xmax = ymax = 0;
        return;
    }
    xmin = RoundHalfAway(box->xmin);
    ymin = RoundHalfAway(box->ymin);
    xmax = RoundHalfAway(box->xmax);
    ymax = RoundHalfAway(box->ymax);
}

void SwfShape::Finish(bool force) {
    // The state test keeps a second call from adding the fill and the records again.
    if ((mDeferred && !force) || mTagState != kStateInUse) return;
    if (mFill) {
        // The fill goes in before EmitRecords, so that the outline already counts as filled when
        // its records are made.
        mFill->AddToShape(*mShapeTag);
        mOutline.SetFilled(true);
    }
    mOutline.EmitRecords();
    // Strokes straddle the outline, so half the widest one lies outside the box.
    const SwfBounds* box = Box();
    // A widest line of 3 pixels gives 30 twips, so a box from 0 to 200 is written as -30 to 230.
    // Without a box there is no padding and default bounds are used.
    const double pad = box ? static_cast<double>(mWidestLineWidth) * 20.0 * 0.5 : 0.0;
    const SwfBounds b = box ? *box : SwfBounds();
    mShapeTag->SetBounds(RoundHalfAway(b.xmin - pad), RoundHalfAway(b.ymin - pad),
                         RoundHalfAway(b.xmax + pad), RoundHalfAway(b.ymax + pad));
    // Ends the record list, so it has to follow the outline's records.
    mShapeTag->Shape().NewEndRecord();
    mTagState = kStateReady;
}
