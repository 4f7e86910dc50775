// Outlines read step by step, checked against the points of FreeType's own outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fonts/client/tl_classic.h"
#include "platform/broker/miv_broker_test.h"
#include "tests/fonts/support/font_fixture.h"

#include FT_OUTLINE_H

namespace {

struct Step {
  int8_t code;
  int32_t p[6];
};

std::vector<Step> ReadAll(TLOutlineIter* iter) {
  std::vector<Step> steps;
  for (int guard = 0; guard < 10000; ++guard) {
    Step s{};
    s.code = TLOutlineIterNext(iter, &s.p[0], &s.p[1], &s.p[2], &s.p[3], &s.p[4], &s.p[5]);
    steps.push_back(s);
    if (s.code == 0) break;
  }
  return steps;
}

struct Pt {
  double x, y;  // 16.16, y down
};

class OutlineIter : public FontClientTest {
 protected:
  std::vector<Step> Outline(char c, const int32_t* matrix = nullptr, int32_t x = 0,
                            uint32_t flags = 0) {
    TLGlyphRecord record{x, 0, FT_Get_Char_Index(ft_.face, c), 0};
    const int32_t count = 1;
    TLOutlineIter* iter = nullptr;
    EXPECT_EQ(TLNewCreateOutlineIter(font_, &iter, matrix, nullptr, &record, &count, flags), 0);
    if (iter == nullptr) return {};
    std::vector<Step> steps = ReadAll(iter);
    // After the last step every further one is done.
    int32_t v[6];
    EXPECT_EQ(TLOutlineIterNext(iter, v, v + 1, v + 2, v + 3, v + 4, v + 5), 0);
    TLFreeOutlineIter(iter);
    return steps;
  }
  // FreeType's points of c in 16.16 ems, y down: on-curve points (with the implied ones between
  // two off-curve points) and off-curve control points.
  void FreeTypePoints(char c, std::vector<Pt>& on, std::vector<Pt>& off) {
    ASSERT_EQ(FT_Load_Glyph(ft_.face, FT_Get_Char_Index(ft_.face, c),
                            FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING),
              0);
    const FT_Outline& o = ft_.face->glyph->outline;
    const double k = 65536.0 / ft_.face->units_per_EM;
    int first = 0;
    for (int ci = 0; ci < o.n_contours; ++ci) {
      const int last = o.contours[ci];
      for (int i = first; i <= last; ++i) {
        const int next = i == last ? first : i + 1;
        const Pt p{o.points[i].x * k, -o.points[i].y * k};
        const bool isOn = FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON;
        (isOn ? on : off).push_back(p);
        if (!isOn && FT_CURVE_TAG(o.tags[next]) != FT_CURVE_TAG_ON)
          on.push_back({(p.x + o.points[next].x * k) / 2, (p.y - o.points[next].y * k) / 2});
      }
      first = last + 1;
    }
  }
  static bool Near(const std::vector<Pt>& set, double x, double y, double tolerance) {
    for (const Pt& p : set)
      if (std::fabs(p.x - x) <= tolerance && std::fabs(p.y - y) <= tolerance) return true;
    return false;
  }
  FreeTypeFace ft_;
};

TEST_F(OutlineIter, LowercaseLIsOneContourOfLines) {
  std::vector<Pt> on, off;
  FreeTypePoints('l', on, off);
  ASSERT_TRUE(off.empty());
  std::vector<Step> steps = Outline('l');
  // 1, move, a line per further point and back to the start, close, end of contour, done.
  std::vector<int8_t> codes;
  for (const Step& s : steps) codes.push_back(s.code);
  std::vector<int8_t> expected{1, 2};
  for (size_t i = 1; i <= on.size(); ++i) expected.push_back(3);
  expected.insert(expected.end(), {5, 6, 0});
  EXPECT_EQ(codes, expected);
  for (const Step& s : steps)
    if (s.code == 2 || s.code == 3) {
      EXPECT_TRUE(Near(on, s.p[0], s.p[1], 1.0));
    }
  // The closing line comes back to the move's point.
  EXPECT_EQ(steps[steps.size() - 4].p[0], steps[1].p[0]);
  EXPECT_EQ(steps[steps.size() - 4].p[1], steps[1].p[1]);
}

TEST_F(OutlineIter, LowercaseOIsTwoContoursOfRaisedQuadratics) {
  std::vector<Pt> on, off;
  FreeTypePoints('o', on, off);
  ASSERT_FALSE(off.empty());
  std::vector<Step> steps = Outline('o');
  ASSERT_FALSE(steps.empty());
  int contours = 0, curves = 0;
  Pt current{0, 0};
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    switch (s.code) {
      case 1:
        ++contours;
        ASSERT_LT(i + 1, steps.size());
        EXPECT_EQ(steps[i + 1].code, 2);
        break;
      case 2:
        EXPECT_TRUE(Near(on, s.p[0], s.p[1], 1.0));
        current = {double(s.p[0]), double(s.p[1])};
        break;
      case 4: {
        ++curves;
        EXPECT_TRUE(Near(on, s.p[4], s.p[5], 1.0)) << s.p[4] / 32.0 << " " << s.p[5] / 32.0;
        // A raised quadratic: both control points lead back to one quadratic control point,
        // which is one of FreeType's off-curve points.
        const double q1x = (3.0 * s.p[0] - current.x) / 2, q1y = (3.0 * s.p[1] - current.y) / 2;
        const double q2x = (3.0 * s.p[2] - s.p[4]) / 2, q2y = (3.0 * s.p[3] - s.p[5]) / 2;
        EXPECT_NEAR(q1x, q2x, 3.0);
        EXPECT_NEAR(q1y, q2y, 3.0);
        EXPECT_TRUE(Near(off, q1x, q1y, 3.0));
        current = {double(s.p[4]), double(s.p[5])};
        break;
      }
      case 3:
        current = {double(s.p[0]), double(s.p[1])};
        break;
      case 5:
        ASSERT_LT(i + 1, steps.size());
        EXPECT_EQ(steps[i + 1].code, 6);
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(contours, 2);
  EXPECT_GT(curves, 0);
  EXPECT_EQ(steps.back().code, 0);
  EXPECT_EQ(steps[steps.size() - 2].code, 6);
}

TEST_F(OutlineIter, TheMatrixScalesAndThePenPositionMoves) {
  const std::vector<Step> plain = Outline('l');
  const int32_t twice[4] = {2 * 65536, 0, 0, 2 * 65536};
  const std::vector<Step> scaled = Outline('l', twice, 65536, kTLOutlineIdentityExtraction);
  ASSERT_EQ(plain.size(), scaled.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(plain[i].code, scaled[i].code);
    if (plain[i].code != 2 && plain[i].code != 3) continue;
    EXPECT_NEAR(scaled[i].p[0], 2.0 * plain[i].p[0] + 2 * 65536, 2.0);
    EXPECT_NEAR(scaled[i].p[1], 2.0 * plain[i].p[1], 2.0);
  }
}

TEST_F(OutlineIter, AVerticalRunHangsEachGlyphByItsVerticalOrigin) {
  // FreeType's vertical bearings lead from the vertical origin to the top left of the glyph's
  // box (synthesised here: DejaVu Sans has no vertical metrics), so the outline's box starts
  // there and is as large as the glyph. The glyphs' extreme points are on the curve, so the
  // box of the returned points is the glyph's box.
  const double k = 65536.0 / ft_.face->units_per_EM;
  for (char c : {'A', 'g', 'j', '.'}) {
    SCOPED_TRACE(c);
    ASSERT_EQ(FT_Load_Glyph(ft_.face, FT_Get_Char_Index(ft_.face, c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    const FT_Glyph_Metrics m = ft_.face->glyph->metrics;
    const int32_t pen = 3 * 65536;  // the glyph's place along the column
    TLGlyphRecord record{0, pen, FT_Get_Char_Index(ft_.face, c), 0};
    const int32_t count = 1;
    TLOutlineIter* iter = nullptr;
    ASSERT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, &record, &count, kTLOutlineVertical), 0);
    double lo[2] = {1e12, 1e12}, hi[2] = {-1e12, -1e12};
    for (const Step& s : ReadAll(iter)) {
      const int points = s.code == 2 || s.code == 3 ? 1 : s.code == 4 ? 3 : 0;
      for (int i = 0; i < points; ++i)
        for (int a = 0; a < 2; ++a) {
          lo[a] = std::min(lo[a], double(s.p[2 * i + a]));
          hi[a] = std::max(hi[a], double(s.p[2 * i + a]));
        }
    }
    TLFreeOutlineIter(iter);
    EXPECT_NEAR(lo[0], m.vertBearingX * k, 2.0);
    EXPECT_NEAR(lo[1], pen + m.vertBearingY * k, 2.0);
    EXPECT_NEAR(hi[0], (m.vertBearingX + m.width) * k, 2.0);
    EXPECT_NEAR(hi[1], pen + (m.vertBearingY + m.height) * k, 2.0);
  }
}

TEST_F(OutlineIter, AGlyphWithoutOutlineEndsAtOnce) {
  const std::vector<Step> steps = Outline(' ');
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].code, 6);
  EXPECT_EQ(steps[1].code, 0);
}

TEST_F(OutlineIter, EmptyAndHugeRunsNeverAllocateAWrongSize) {
  TLOutlineIter* iter = nullptr;
  const int32_t none = 0;
  ASSERT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, nullptr, &none, 0), 0);
  int32_t v[6];
  EXPECT_EQ(TLOutlineIterNext(iter, v, v + 1, v + 2, v + 3, v + 4, v + 5), 6);
  EXPECT_EQ(TLOutlineIterNext(iter, v, v + 1, v + 2, v + 3, v + 4, v + 5), 0);
  TLFreeOutlineIter(iter);
  const int32_t huge = 0x7FFFFFFF;
  iter = nullptr;
  EXPECT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, nullptr, &huge, 0), 5);
  EXPECT_EQ(iter, nullptr);
  TLFreeOutlineIter(nullptr);
}

TEST_F(OutlineIter, AMissingBezierPathInterfaceGivesFiveAndLeavesNothing) {
  TLGlyphRecord record{0, 0, FT_Get_Char_Index(ft_.face, 'o'), 0};
  const int32_t count = 1;
  TLOutlineIter* iter = nullptr;
  MIVBrokerTestUnregister("GRVSharedBezierPathInterface");
  EXPECT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, &record, &count, 0), 5);
  EXPECT_EQ(iter, nullptr);
  MIVBrokerTestReregister("GRVSharedBezierPathInterface");
  // Out of memory for the iterator itself, after the path is filled.
  MIVBrokerTestFailProc("GRVNewSharedBezierPathProc", "injected", "GRV", 0);
  EXPECT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, &record, &count, 0), 5);
  EXPECT_EQ(iter, nullptr);
}

}  // namespace
