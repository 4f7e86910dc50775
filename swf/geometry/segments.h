#pragma once
#include "swf/geometry/vector.h"

class SwfOutline;
class SwfDashPattern;

// One drawing step of an outline path. A segment turns itself into shape records through its
// owner's record factories, either whole (Emit) or as the dashes of a dash pattern
// (EmitDashed), handing the unfinished part of a dash or gap on through its carries.
class SwfSegment {
 public:
    explicit SwfSegment(SwfOutline* owner) : mOwner(owner) {}
    virtual ~SwfSegment() = default;
    SwfSegment(const SwfSegment&) = default;
    SwfSegment& operator=(const SwfSegment&) = default;

    virtual void EmitDashed(SwfDashPattern* pattern, float dashCarry, float gapCarry) = 0;
    virtual void Emit() = 0;
    virtual float GetGapCarry() const { return mGapCarry; }
    virtual float GetDashCarry() const { return mDashCarry; }
    virtual void SetGapCarry(float carry) { mGapCarry = carry; }
    virtual void SetDashCarry(float carry) { mDashCarry = carry; }
    virtual void Offset(const SwfVector& delta) = 0;

    SwfOutline* Owner() const { return mOwner; }

    // A style-change record that moves the pen to q (truncated toward zero).
    void EmitMove(const SwfVector& q) const;
    // The straight edge from a to b, its deltas truncated toward zero; a zero-length edge
    // becomes a 5-twip horizontal mark so that dots stay visible. Deltas too wide for one
    // record are drawn as several collinear edges.
    void EmitStraightEdge(const SwfVector& a, const SwfVector& b) const;

 private:
    float mGapCarry = 0.0f;
    float mDashCarry = 0.0f;
    SwfOutline* mOwner;
};

// The pen move that starts a sub-path.
class SwfDisplacement : public SwfSegment {
 public:
    SwfDisplacement(SwfOutline* owner, bool glyphStyle, const SwfVector& target)
        : SwfSegment(owner), mGlyphStyle(glyphStyle), mTarget(target) {}

    // A move is never dashed; the carries stay 0 so the next segment starts a new dash.
    void EmitDashed(SwfDashPattern*, float, float) override { Emit(); }
    void Emit() override;
    void Offset(const SwfVector& delta) override { mTarget = mTarget + delta; }

    bool GlyphStyle() const { return mGlyphStyle; }
    const SwfVector& Target() const { return mTarget; }

 private:
    bool mGlyphStyle;
    SwfVector mTarget;
};

class SwfStraightSegment : public SwfSegment {
 public:
    SwfStraightSegment(SwfOutline* owner, const SwfVector& start, const SwfVector& end)
        : SwfSegment(owner), mStart(start), mEnd(end) {}

    void EmitDashed(SwfDashPattern* pattern, float dashCarry, float gapCarry) override;
    void Emit() override { EmitStraightEdge(mStart, mEnd); }
    void Offset(const SwfVector& delta) override;

    const SwfVector& Start() const { return mStart; }
    const SwfVector& End() const { return mEnd; }

 private:
    SwfVector mStart;
    SwfVector mEnd;
};

class SwfCurveSegment : public SwfSegment {
 public:
    SwfCurveSegment(SwfOutline* owner, const SwfVector& start, const SwfVector& end,
                    const SwfVector& control)
        : SwfSegment(owner), mStart(start), mEnd(end), mControl(control) {}

    void EmitDashed(SwfDashPattern* pattern, float dashCarry, float gapCarry) override;
    void Emit() override;
    void Offset(const SwfVector& delta) override;

    // The quadratic at t (De Casteljau).
    SwfVector PointAt(float t) const;
    // The parameter at which the chord from the start reaches about d twips.
    float FindDashEnd(float d) const;
    // The two parts of the curve on either side of t.
    void SplitAt(float t, SwfCurveSegment& first, SwfCurveSegment& rest) const;

    const SwfVector& Start() const { return mStart; }
    const SwfVector& End() const { return mEnd; }
    const SwfVector& Control() const { return mControl; }

 private:
    SwfVector mStart;
    SwfVector mEnd;
    SwfVector mControl;
};
