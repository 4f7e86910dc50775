#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/geometry/outline.h"
#include "swf/model/character.h"
#include "swf/model/fill_style.h"
#include "swf/model/line_style.h"

class DefineShapeTag;
class SwfAnimation;
class SwfShapeFactory;

// The shape character: drawn in pixels with one fill and any number of line styles, it turns
// its outline into a DefineShape or DefineShape3 tag when finished.
class SwfShape : public SwfCharacter {
 public:
    // `deferred` shapes (morphs) finish only when forced.
    SwfShape(SwfAnimation* movie, SwfShapeFactory* owner, bool deferred = false);
    ~SwfShape() override;

    void CreateTags() override { Finish(false); }
    SwfObject* NewObject() override;
    void AddReferencedIds(std::vector<uint32_t>& ids) const override;
    void ReleaseBuildData() override;
    virtual void Finish(bool force);

    // Drawing, in pixels; ignored unless the shape is in use (state 1).
    void MoveTo(int32_t x, int32_t y);
    void MoveTo(float x, float y);
    void LineTo(int32_t x, int32_t y);
    void LineTo(float x, float y);
    void CurveTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y);
    void CurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    void QuadTo(float cx, float cy, float x, float y);
    void ClosePath();
    // Offsets from the current point; the control offset is from the current point, the end
    // offset from the control point.
    void RLineTo(float dx, float dy);
    void RQuadTo(float cdx, float cdy, float dx, float dy);

    // The shape keeps its own copy; a later call replaces it.
    void SetFillStyle(const SwfFillStyle& fill);
    SwfLineStyle* NewLineStyle(float r, float g, float b, float a, float width);
    SwfLineStyle* NewLineStyle(int32_t r, int32_t g, int32_t b, int32_t a, int32_t width);
    // Every segment drawn after this is stroked with the new line style.
    void SetLineStyle(float r, float g, float b, float a, float width);
    void SetLineStyle(int32_t r, int32_t g, int32_t b, int32_t a, int32_t width);
    void BeginPath(SwfLineStyle* style);
    SwfDashPattern* NewDashPattern();

    // Bounds in pixels (override, else computed, else 0).
    void GetBounds(double& xmin, double& ymin, double& xmax, double& ymax) const;
    void SetBounds(double xmin, double ymin, double xmax, double ymax);
    void SetBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
    void GetBoundsTwips(int32_t& xmin, int32_t& ymin, int32_t& xmax, int32_t& ymax) const;

    SwfOutline& Outline() { return mOutline; }
    const SwfOutline& Outline() const { return mOutline; }
    DefineShapeTag* ShapeTag() const { return mShapeTag; }
    const SwfFillStyle* Fill() const { return mFill.get(); }
    float WidestLineWidth() const { return mWidestLineWidth; }
    double CurveTolerance() const { return mCurveTolerance; }
    bool Deferred() const { return mDeferred; }

 private:
    // The outline half of the shape: its records go into the shape tag.
    class ShapeOutline : public SwfOutline {
     public:
        explicit ShapeOutline(SwfShape& shape) : mShape(shape) {}
        TagChangeRecord* NewChangeRecord() override;
        TagCurveRecord* NewCurveRecord() override;
        TagStraightLineRecord* NewStraightEdgeRecord() override;
        TagShape* CurrentShapeRecords() override;
        void BeginStyleGroup() override;

     private:
        SwfShape& mShape;
    };

    bool Drawing() const { return mTagState == kStateInUse; }
    const SwfBounds* Box() const;

    ShapeOutline mOutline{*this};
    DefineShapeTag* mShapeTag = nullptr;  // held in the own tag list
    std::unique_ptr<SwfFillStyle> mFill;
    bool mDeferred = false;
    float mWidestLineWidth = 0.0f;
    double mCurveTolerance = 1.0;
    std::vector<std::unique_ptr<SwfLineStyle>> mLineStyles;
    std::vector<std::unique_ptr<SwfDashPattern>> mDashPatterns;
};
