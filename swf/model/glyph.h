#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/geometry/outline.h"
#include "swf/geometry/path_commands.h"
#include "swf/model/definition.h"

class TagShape;

// One glyph of a font: its outline is recorded as path commands, so that a text drawn as a
// shape can replay them with any transform; CreateTags replays them once more into the
// glyph's own record container inside the DefineFont tag.
class SwfGlyph : public SwfDefinition {
 public:
    SwfGlyph(uint32_t code, TagShape* records, double tolerance);
    ~SwfGlyph() override;

    void CreateTags() override;

    // Drawing, in glyph units; ignored unless in use (state 1), except the relative steps.
    void MoveTo(int32_t x, int32_t y);
    void MoveTo(float x, float y);
    void LineTo(int32_t x, int32_t y);
    void LineTo(float x, float y);
    void QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    void QuadTo(float cx, float cy, float x, float y);
    void CubicTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y);
    void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void ClosePath();
    void RLineTo(int32_t dx, int32_t dy);
    void RQuadTo(int32_t dcx, int32_t dcy, int32_t dx, int32_t dy);

    // ymax - ymin of the bounds (0 without bounds).
    double Height() const;

    uint32_t Code() const { return mCode; }
    const std::vector<std::unique_ptr<SwfPathCommand>>& Commands() const { return mCommands; }
    SwfOutline& Outline() { return mOutline; }

    double mAdvance = 0.0;

 private:
    class GlyphOutline : public SwfOutline {
     public:
        explicit GlyphOutline(TagShape* records) : mRecords(records) {}
        ~GlyphOutline() override { ReleaseAll(); }
        TagChangeRecord* NewChangeRecord() override;
        TagCurveRecord* NewCurveRecord() override;
        TagStraightLineRecord* NewStraightEdgeRecord() override;
        TagShape* CurrentShapeRecords() override { return mRecords; }
        // Glyphs have no line styles, so there is never a dashed pass to give a group.
        void BeginStyleGroup() override {}

     private:
        TagShape* mRecords;
    };

    bool Drawing() const { return mTagState == kStateInUse; }
    void Add(std::unique_ptr<SwfPathCommand> command);

    uint32_t mCode;
    double mTolerance;
    GlyphOutline mOutline;
    std::vector<std::unique_ptr<SwfPathCommand>> mCommands;
};
