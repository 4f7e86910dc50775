#pragma once
// An outline whose records go into a plain TagShape with style lists, and a readable dump of a
// shape's records for comparing against hand-worked expectations.
#include <string>
#include <vector>

#include "swf/geometry/outline.h"
#include "swf/tags/tag_shape.h"

namespace geomtest {

class RecordOutline : public SwfOutline {
 public:
    RecordOutline() : mShape(true, true) {}
    ~RecordOutline() override { ReleaseAll(); }

    TagChangeRecord* NewChangeRecord() override { return mShape.NewChangeRecord(); }
    TagCurveRecord* NewCurveRecord() override { return mShape.NewCurveRecord(); }
    TagStraightLineRecord* NewStraightEdgeRecord() override {
        return mShape.NewStraightEdgeRecord();
    }
    TagShape* CurrentShapeRecords() override {
        TagShape* group = mShape.CurrentStylesShape();
        return group ? group : &mShape;
    }
    void BeginStyleGroup() override {
        mShape.NewStylesRecord();
        ++mStyleGroups;
    }

    TagShape& Shape() { return mShape; }
    int StyleGroups() const { return mStyleGroups; }

 private:
    TagShape mShape;
    int mStyleGroups = 0;
};

// One line per record: "move x y", "line dx dy", "curve cx cy ax ay", "style", "end". Change
// records that select styles without moving read "style".
std::vector<std::string> DescribeRecords(const TagShape& shape);

// Sum of the deltas of every edge record (where the pen ends relative to the last move).
struct PenTravel {
    long long dx = 0;
    long long dy = 0;
    unsigned widest = 0;  // widest record field, in bits
    int edges = 0;
};
PenTravel SumEdges(const TagShape& shape);

}  // namespace geomtest
