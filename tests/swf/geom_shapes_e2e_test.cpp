// Whole movies of large shapes, a font with a static text and a dashed outline, checked by the
// strict walker and by Debian's yaswfp reading every edge back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "swf/model/animation.h"
#include "swf/model/font.h"
#include "swf/model/frame.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"
#include "swf/model/text.h"
#include "tests/swf/support/run_tool.h"
#include "tests/swf/support/swf_test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTools = fs::path(PELAGON_SOURCE_DIR) / "tests" / "tools";

swftest::ToolResult Check(const char* script, const swftest::TempFile& file) {
    return swftest::RunTool({PELAGON_PYTHON, (kTools / script).string(), file.Path()});
}

// One frame holding the shapes that `draw` makes, each placed at its own depth.
template <typename Draw>
std::vector<uint8_t> Movie(Draw draw) {
    swftest::MemoryByteStream stream;
    SwfAnimation movie;
    movie.mFlags = SwfAnimation::kFlagMysteryTag;
    movie.SetFrameSize(6000, 6000);
    movie.SetFrameRate(12.0f);
    movie.BeginFile(&stream, 3);
    SwfFrame* frame = movie.NewFrame(true);
    draw(movie, *frame);
    movie.FlushFrames();
    movie.EndFile();
    return stream.Bytes();
}

void Place(SwfFrame& frame, SwfObject* object, uint32_t depth) {
    object->SetDepth(depth);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    object->SetMatrix(identity);
    frame.PlaceObject(object);
}

void DrawLargeShapes(SwfAnimation&, SwfFrame& frame) {
    SwfShape* rectangle = frame.NewShape();
    rectangle->Use();
    rectangle->SetFillStyle(SwfSolidFill(0.0f, 0.5f, 1.0f, 1.0f));
    rectangle->SetLineStyle(0.0f, 0.0f, 0.0f, 1.0f, 2.0f);
    rectangle->MoveTo(0, 0);
    rectangle->LineTo(5000, 0);
    rectangle->LineTo(5000, 4000);
    rectangle->LineTo(0, 4000);
    rectangle->ClosePath();
    rectangle->CreateTags();
    Place(frame, rectangle->NewObject(), 1);

    // A circle 4000 px across from four cubics.
    SwfShape* circle = frame.NewShape();
    circle->Use();
    circle->SetFillStyle(SwfSolidFill(1.0f, 0.0f, 0.0f, 1.0f));
    const float r = 2000.0f, k = 0.5522847f * r, c = 2500.0f;
    circle->MoveTo(c + r, c);
    circle->CurveTo(c + r, c + k, c + k, c + r, c, c + r);
    circle->CurveTo(c - k, c + r, c - r, c + k, c - r, c);
    circle->CurveTo(c - r, c - k, c - k, c - r, c, c - r);
    circle->CurveTo(c + k, c - r, c + r, c - k, c + r, c);
    circle->CreateTags();
    Place(frame, circle->NewObject(), 2);
}

TEST(GeomShapesE2E, LargeRectangleAndCircleReadBackWhole) {
    swftest::TempFile file("geom-large");
    file.Write(Movie(DrawLargeShapes));
    const auto walk = Check("swf_walk.py", file);
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    const auto edges = Check("geom_shape_edges.py", file);
    ASSERT_EQ(edges.exitCode, 0) << edges.output;
    std::istringstream lines(edges.output);
    std::string rectangle, circle;
    std::getline(lines, rectangle);
    std::getline(lines, circle);
    // 100000 x 80000 twips, padded by 20 twips for the 2-pixel stroke; each side takes two
    // records, and every sub-path closes on its move.
    EXPECT_EQ(rectangle, "1 bounds=-20,-20,100020,80020 edges=8 widest=17 open=0");
    // The circle spans 10000 .. 90000 twips; its curves come back to the start.
    EXPECT_NE(circle.find("2 bounds=10000,10000,90000,90000"), std::string::npos) << circle;
    EXPECT_NE(circle.find("open=0"), std::string::npos) << circle;
}

void DrawFontAndText(SwfAnimation& movie, SwfFrame& frame) {
    SwfFont* font = movie.NewFont();
    font->Use();
    const uint8_t name[] = {'B', 'o', 'x', 'e', 's'};
    font->SetName(name, 5);
    for (uint32_t code : {'H', 'i', '!'}) {
        SwfGlyph* glyph = font->NewGlyph(code);
        const int32_t w = code == 'i' ? 200 : 600;
        glyph->MoveTo(0, -700);
        glyph->LineTo(w, -700);
        glyph->CubicTo(w + 100, -500, w + 100, -200, w, 0);
        glyph->LineTo(0, 0);
        glyph->ClosePath();
        glyph->mAdvance = w + 100;
        glyph->CreateTags();
    }
    font->CreateTags();

    SwfText* text = frame.NewText();
    text->Use();
    text->SetPosition(100, 200);
    text->SetBounds(0, -40, 300, 10);
    SwfTextRun* run = text->NewRun(font, 40.0f);
    run->SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    const uint8_t hello[] = {'H', 'i', '!', 'i'};
    run->SetText(hello, 4);
    text->CreateTags();
    Place(frame, text->NewObject(), 1);
}

void DrawDashedRectangle(SwfAnimation&, SwfFrame& frame) {
    SwfShape* dashed = frame.NewShape();
    dashed->Use();
    SwfLineStyle* style = dashed->NewLineStyle(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    style->AddDash(10.0f, 10.0f);
    dashed->BeginPath(style);
    dashed->MoveTo(50, 300);
    dashed->LineTo(150, 300);
    dashed->LineTo(150, 350);
    dashed->LineTo(50, 350);
    dashed->ClosePath();
    dashed->CreateTags();
    Place(frame, dashed->NewObject(), 2);
}

TEST(GeomShapesE2E, FontAndStaticTextPassBothReaders) {
    swftest::TempFile file("geom-text");
    file.Write(Movie(DrawFontAndText));
    const auto walk = Check("swf_walk.py", file);
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    const auto parsed = Check("yaswfp_summary.py", file);
    EXPECT_EQ(parsed.exitCode, 0) << parsed.output;
    for (const char* tag : {"\nDefineFont ", "\nDefineFontInfo ", "\nDefineText\n", "\nPlaceObject2"}) {
        EXPECT_NE(parsed.output.find(tag), std::string::npos) << tag << parsed.output;
    }
}

TEST(GeomShapesE2E, DashedRectanglePassesTheWalker) {
    // yaswfp reads the fill and line bits after a new-styles record from its stale bit
    // buffer, so only the strict walker can read the dash pass's style group.
    swftest::TempFile file("geom-dashed");
    file.Write(Movie(DrawDashedRectangle));
    const auto walk = Check("swf_walk.py", file);
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
}

}  // namespace
