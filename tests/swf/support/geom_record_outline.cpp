/*
 * Renders a shape's records as short text lines and adds up its edge deltas, so a test can compare
 * an outline with values worked out by hand. Both walks take Records() in order and tell the kinds
 * apart with dynamic_cast. Straight edges give their deltas through accessors, while a curve's
 * numbers are scanned from the text that its Dump prints.
 */
#include "tests/swf/support/geom_record_outline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "swf/tags/shape_records.h"

namespace geomtest {

namespace {

// gtest allows one stdout capture at a time, so a test must not be capturing stdout itself when it
// calls into here.
std::string DumpOf(const TagShapeRecord& record) {
    testing::internal::CaptureStdout();
    record.Dump();
    return testing::internal::GetCapturedStdout();
}

// A scan that stops early yields less than count. A count of 1 or 3 is not scanned at all, so got
// stays 0 and the result is false.
bool Parse(const std::string& text, const char* format, int* values, int count) {
    int got = 0;
    switch (count) {
        case 2:
            got = std::sscanf(text.c_str(), format, &values[0], &values[1]);
            break;
        case 4:
            got = std::sscanf(text.c_str(), format, &values[0], &values[1], &values[2],
                              &values[3]);
            break;
    }
    return got == count;
}

}  // namespace

std::vector<std::string> DescribeRecords(const TagShape& shape) {
    std::vector<std::string> lines;
    for (const auto& record : shape.Records()) {
        std::ostringstream line;
        if (const auto* change = dynamic_cast<const TagChangeRecord*>(record.get())) {
            // The order of these tests picks the word: new styles win over a move, and a move over
            // selections, so a move that also sets a fill reads just "move x y".
            if (change->Flags() & TagChangeRecord::kNewStyles) {
                line << "styles";
            } else if (change->Flags() & TagChangeRecord::kMoveTo) {
                line << "move " << change->MoveX() << " " << change->MoveY();
            } else {
                line << "style";
                if (change->Flags() & TagChangeRecord::kFillStyle1) {
                    line << " fill1=" << change->FillStyle1();
                }
                if (change->Flags() & TagChangeRecord::kLineStyle) {
                    line << " line=" << change->LineStyle();
                }
            }
        } else if (const auto* straight = dynamic_cast<const TagStraightLineRecord*>(record.get())) {
            line << "line " << straight->Dx() << " " << straight->Dy();
        } else if (dynamic_cast<const TagCurveRecord*>(record.get())) {
            int v[4] = {0, 0, 0, 0};
            const std::string dump = DumpOf(*record);
            EXPECT_TRUE(Parse(dump, "<rcurveto x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"", v, 4))
                << dump;
            line << "curve " << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
        } else {
            line << "end";
        }
        lines.push_back(line.str());
    }
    return lines;
}

PenTravel SumEdges(const TagShape& shape) {
    PenTravel travel;
    for (const auto& record : shape.Records()) {
        if (const auto* straight = dynamic_cast<const TagStraightLineRecord*>(record.get())) {
            travel.dx += straight->Dx();
            travel.dy += straight->Dy();
            travel.widest = std::max<unsigned>(travel.widest, straight->Width());
            ++travel.edges;
        } else if (const auto* curve = dynamic_cast<const TagCurveRecord*>(record.get())) {
            int v[4] = {0, 0, 0, 0};
            const std::string dump = DumpOf(*record);
            EXPECT_TRUE(Parse(dump, "<rcurveto x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"", v, 4));
            // Control and anchor are both deltas, so their sum is the pen's travel: 10 then 5
            // moves it by 15. Widening comes first to keep the addition out of int range limits.
            travel.dx += static_cast<long long>(v[0]) + v[2];
            travel.dy += static_cast<long long>(v[1]) + v[3];
            travel.widest = std::max<unsigned>(travel.widest, curve->Width());
            ++travel.edges;
        }
    }
    return travel;
}

}  // namespace geomtest
