#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/geometry/bounds.h"
#include "swf/geometry/segments.h"
#include "swf/geometry/vector.h"

class SwfLineStyle;
class TagChangeRecord;
class TagCurveRecord;
class TagStraightLineRecord;
class TagShape;

// Segments that share one line style (none: not stroked).
struct SwfOutlinePath {
    SwfLineStyle* lineStyle = nullptr;
    std::vector<std::unique_ptr<SwfSegment>> segments;
};

// The geometry half of a shape or a glyph: drawing commands in twips become segments grouped
// into paths, a bounding box is kept, and EmitRecords turns everything into shape records
// through the owner's record factories.
class SwfOutline {
 public:
    SwfOutline() = default;
    virtual ~SwfOutline() = default;
    SwfOutline(const SwfOutline&) = delete;
    SwfOutline& operator=(const SwfOutline&) = delete;

    // The bounds in pixels: the override when set, else the computed box, else all 0.
    virtual void GetBounds(double& xmin, double& ymin, double& xmax, double& ymax) const;
    // Bounds override from pixels.
    virtual void SetBounds(double xmin, double ymin, double xmax, double ymax);
    virtual void SetBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
    virtual void ClosePath();
    virtual void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y,
                         double tolerance);
    virtual void QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    virtual void ReleaseAll();
    // Frees the paths and segments once their records are made; the bounds stay, since
    // objects made later still take their origin from them.
    void ReleasePaths();
    virtual void LineTo(int32_t x, int32_t y);
    virtual void MoveTo(bool glyphStyle, int32_t x, int32_t y);
    virtual void SetFilled(bool filled) { mFilled = filled; }
    virtual void NewPath(SwfLineStyle* lineStyle);
    virtual void ExtendBounds(double x, double y);

    // The owner's record factories: each appends to its current record group.
    virtual TagChangeRecord* NewChangeRecord() = 0;
    virtual TagCurveRecord* NewCurveRecord() = 0;
    virtual TagStraightLineRecord* NewStraightEdgeRecord() = 0;
    virtual TagShape* CurrentShapeRecords() = 0;
    virtual void BeginStyleGroup() = 0;

    virtual void EmitRecords();
    virtual void Offset(const SwfVector& delta);

    const SwfVector& CurrentPoint() const { return mCurrent; }
    const SwfBounds* BoundsOverride() const { return mBoundsOverride.get(); }
    const SwfBounds* ComputedBounds() const { return mComputedBounds.get(); }
    const std::vector<std::unique_ptr<SwfOutlinePath>>& Paths() const { return mPaths; }
    bool HasDashedPath() const { return mHasDashedPath; }

 private:
    SwfOutlinePath& PathForSegment();
    void Append(std::unique_ptr<SwfSegment> segment);
    void ExtendByQuadraticExtent(const SwfVector& start, const SwfVector& control,
                                 const SwfVector& end);
    void EmitPlainPass();
    void EmitDashedPass();

    std::unique_ptr<SwfBounds> mBoundsOverride;
    std::unique_ptr<SwfBounds> mComputedBounds;
    SwfVector mCurrent;
    SwfVector mSubPathStart;
    SwfOutlinePath* mCurrentPath = nullptr;
    std::vector<std::unique_ptr<SwfOutlinePath>> mPaths;
    bool mFilled = false;
    bool mHasDashedPath = false;
};
