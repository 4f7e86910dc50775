/*
 * Records a glyph's drawing calls as path commands and later replays them into the glyph's shape
 * records. Drawing is accepted while the glyph is in use, and CreateTags ends that state. The
 * commands are kept after the replay, so they can still be read through Commands(). The record
 * container is borrowed and must outlive the glyph's use of it.
 */
#include "swf/model/glyph.h"

#include "swf/tags/number_formats.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_shape.h"

// These three send the records the outline asks for straight into the borrowed container.
TagChangeRecord* SwfGlyph::GlyphOutline::NewChangeRecord() { return mRecords->NewChangeRecord(); }
TagCurveRecord* SwfGlyph::GlyphOutline::NewCurveRecord() { return mRecords->NewCurveRecord(); }
TagStraightLineRecord* SwfGlyph::GlyphOutline::NewStraightEdgeRecord() {
    return mRecords->NewStraightEdgeRecord();
}

SwfGlyph::SwfGlyph(uint32_t code, TagShape* records, double tolerance)
    : mCode(code), mTolerance(tolerance), mOutline(records) {}

SwfGlyph::~SwfGlyph() = default;

void SwfGlyph::Add(std::unique_ptr<SwfPathCommand> command) {
    SwfGuardAlloc(this, [&] { mCommands.push_back(std::move(command)); });
}

void SwfGlyph::MoveTo(int32_t x, int32_t y) {
    if (Drawing()) Add(std::make_unique<SwfMoveTo>(x, y));
}

void SwfGlyph::MoveTo(float x, float y) {
    // Stored in whole glyph units, so 10.7 becomes 11.
    if (Drawing()) Add(std::make_unique<SwfMoveTo>(RoundHalfAway(x), RoundHalfAway(y)));
}

void SwfGlyph::LineTo(int32_t x, int32_t y) {
    if (Drawing()) Add(std::make_unique<SwfLineTo>(x, y));
}

void SwfGlyph::LineTo(float x, float y) {
    if (Drawing()) Add(std::make_unique<SwfLineTo>(RoundHalfAway(x), RoundHalfAway(y)));
}

void SwfGlyph::QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    if (Drawing()) Add(std::make_unique<SwfQuadraticCurveTo>(cx, cy, x, y));
}

void SwfGlyph::QuadTo(float cx, float cy, float x, float y) {
    if (!Drawing()) return;
    Add(std::make_unique<SwfQuadraticCurveTo>(RoundHalfAway(cx), RoundHalfAway(cy),
                                              RoundHalfAway(x), RoundHalfAway(y)));
}

// The glyph's tolerance travels with each cubic command, so a later replay uses the same value.
void SwfGlyph::CubicTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y) {
    if (Drawing()) Add(std::make_unique<SwfCubicCurveTo>(c1x, c1y, c2x, c2y, x, y, mTolerance));
}

void SwfGlyph::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    // Unlike the other float overloads, this one does no rounding before handing the coordinates
    // over.
    if (Drawing()) Add(std::make_unique<SwfCubicCurveTo>(c1x, c1y, c2x, c2y, x, y, mTolerance));
}

void SwfGlyph::ClosePath() {
    if (Drawing()) Add(std::make_unique<SwfClosePath>());
}

// There is no state check here or in RQuadTo: relative steps are recorded in any state.
void SwfGlyph::RLineTo(int32_t dx, int32_t dy) { Add(std::make_unique<SwfRLineTo>(dx, dy)); }

void SwfGlyph::RQuadTo(int32_t dcx, int32_t dcy, int32_t dx, int32_t dy) {
    Add(std::make_unique<SwfRQuadraticCurveTo>(dcx, dcy, dx, dy));
}

double SwfGlyph::Height() const {
    // Bounds set by hand win over computed ones. A box from -700 to 200 gives a height of 900.
    const SwfBounds* box =
        mOutline.BoundsOverride() ? mOutline.BoundsOverride() : mOutline.ComputedBounds();
    return box ? box->ymax - box->ymin : 0.0;
}

void SwfGlyph::CreateTags() {
    // A second call does nothing, which keeps the outline from being written twice.
    if (mTagState != kStateInUse) return;
    for (const auto& command : mCommands) command->Apply(&mOutline, true);
    // The outline must have all commands before it emits its records, and the end record has to
    // follow the last of them.
    mOutline.EmitRecords();
    mOutline.CurrentShapeRecords()->NewEndRecord();
    mTagState = kStateReady;
}
