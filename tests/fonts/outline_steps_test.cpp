// The iterator's steps over paths laid out by hand: contour boundaries, curves, closes and
// the 16.16 truncation of the path's floats.
#include <gtest/gtest.h>

#include <vector>

#include "fonts/client/outline_iter_state.h"
#include "fonts/client/tl_classic.h"

namespace {

// The second number of a contour pair counts floats, not points: in the case with an empty
// contour, three points come first, so the next contour starts at op 3, float 6.
struct HandPath {
  std::vector<float> points;
  std::vector<int32_t> ops;
  std::vector<int32_t> contours;  // {first op, first point} per contour

  // The iterator borrows the vectors' storage, so the path has to outlive it and stay unchanged
  // while it is read. pointCount is the number of floats too.
  TLOutlineIter Iterator() const {
    TLOutlineIter it{};
    it.contourCount = static_cast<uint32_t>(contours.size() / 2);
    it.contours = contours.data();
    it.opCount = static_cast<uint32_t>(ops.size());
    it.points = points.data();
    it.pointCount = static_cast<uint32_t>(points.size());
    it.ops = ops.data();
    it.newContourPending = true;
    return it;
  }
};

std::vector<int8_t> Codes(TLOutlineIter it, int extra = 2) {
  std::vector<int8_t> codes;
  int32_t v[6];
  // extra is used up only after a 0, because || skips the decrement otherwise. With extra 2, a
  // path without ops reads 6, 0 and then two more zeros.
  for (int8_t c = -1; c != 0 || extra-- > 0;) {
    c = TLOutlineIterNext(&it, v, v + 1, v + 2, v + 3, v + 4, v + 5);
    codes.push_back(c);
    // Stops a run that never reaches 0; the 65 codes it then returns match none of the expected
    // lists.
    if (codes.size() > 64) break;
  }
  return codes;
}

// In the ops 0 is a move, 1 a line, 2 a curve and 3 a close. A contour opens with step 1 and ends
// with 6, so an empty one reads 1, 6. In the curve case the ten floats split into 2 for the move,
// 6 for the curve and 2 for the close.
TEST(OutlineSteps, SequencesOfHandMadePaths) {
  struct Case {
    const char* name;
    HandPath path;
    std::vector<int8_t> steps;
    int extra = 2;  // steps read after the first 0
  } cases[] = {
      {"no op codes", {{}, {}, {}}, {6, 0, 0, 0}},
      {"move line line close",
       {{0, 0, 1, 0, 1, 1, 0, 0}, {0, 1, 1, 3}, {0, 0}},
       {1, 2, 3, 3, 5, 6, 0, 0, 0}},
      {"an empty contour between two",
       {{0, 0, 1, 1, 0, 0, 2, 2, 3, 3, 2, 2}, {0, 1, 3, 0, 1, 3}, {0, 0, 3, 6, 3, 6}},
       {1, 2, 3, 5, 6, 1, 6, 1, 2, 3, 5, 6, 0, 0, 0}},
      {"a curve takes three codes",
       {{0, 0, 1, 1, 2, 1, 3, 0, 0, 0}, {0, 2, 2, 2, 3}, {0, 0}},
       {1, 2, 4, 5, 6, 0, 0, 0}},
      // Callers stop at the first 0.
      {"an unknown code ends the run", {{0, 0}, {0, 7}, {0, 0}}, {1, 2, 0}, 0},
      // Steps whose codes or points the engine did not provide end the outline.
      {"a curve in the last code", {{0, 0, 1, 1, 2, 2, 3, 3}, {0, 2}, {0, 0}}, {1, 2, 6, 0, 0, 0}},
      {"a curve with one code missing",
       {{0, 0, 1, 1, 2, 2, 3, 3}, {0, 2, 2}, {0, 0}},
       {1, 2, 6, 0, 0, 0}},
      {"a curve short of points", {{0, 0, 1, 1, 2, 2}, {0, 2, 2, 2}, {0, 0}}, {1, 2, 6, 0, 0, 0}},
      {"a line without its point", {{0, 0}, {0, 1, 1}, {0, 0}}, {1, 2, 6, 0, 0, 0}},
      {"a move into a path without points", {{}, {0}, {0, 0}}, {1, 6, 0, 0, 0}},
      {"a close without its point", {{0, 0, 1, 1}, {0, 1, 3}, {0, 0}}, {1, 2, 3, 6, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Codes(c.path.Iterator(), c.extra), c.steps) << c.name;
}

TEST(OutlineSteps, CoordinatesAreTheFloatsTruncatedToFixed) {
  HandPath path{{-0.5f, 1.00001f, 1, 2, 3, 4, 5, 6}, {0, 2, 2, 2}, {0, 0}};
  TLOutlineIter it = path.Iterator();
  int32_t p[6] = {};
  ASSERT_EQ(TLOutlineIterNext(&it, p, p + 1, p + 2, p + 3, p + 4, p + 5), 1);
  ASSERT_EQ(TLOutlineIterNext(&it, p, p + 1, p + 2, p + 3, p + 4, p + 5), 2);
  // -0.5 * 65536 is exactly -32768, but 1.00001 * 65536 is about 65536.66, so rounding to nearest
  // would give 65537 below.
  EXPECT_EQ(p[0], -32768);
  EXPECT_EQ(p[1], 65536);
  // 7 is none of the expected values, so an output the curve step leaves unwritten shows up.
  int32_t c[6] = {7, 7, 7, 7, 7, 7};
  ASSERT_EQ(TLOutlineIterNext(&it, c, c + 1, c + 2, c + 3, c + 4, c + 5), 4);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c[i], (i + 1) * 65536);
  // A move writes only its own point.
  HandPath move{{1, 2}, {0}, {0, 0}};
  TLOutlineIter m = move.Iterator();
  int32_t w[6] = {9, 9, 9, 9, 9, 9};
  // This step only opens the contour; the move is the next one.
  TLOutlineIterNext(&m, w, w + 1, w + 2, w + 3, w + 4, w + 5);
  ASSERT_EQ(TLOutlineIterNext(&m, w, w + 1, w + 2, w + 3, w + 4, w + 5), 2);
  EXPECT_EQ(w[2], 9);
  EXPECT_EQ(w[5], 9);
}

}  // namespace
