#include <gtest/gtest.h>

#include <vector>

#include "mp3/core/block_switching.h"

namespace mp3 {
namespace {

// Block types decided for a run of granules given as interleaved mono pairs.
std::vector<int32_t> decide(const std::vector<std::vector<float>>& granules) {
  AttackState s;
  attack_state_reset(&s);
  std::vector<int32_t> types;
  for (const auto& g : granules) {
    block_type_decide(&s, g.data());
    types.push_back(s.final_type);
  }
  return types;
}

TEST(BlockSwitching, IsolatedClickGivesStartShortShortStopNormal) {
  std::vector<std::vector<float>> g(7, std::vector<float>(2 * 576, 0.0f));
  for (int i = 0; i < 8; ++i) g[2][2 * (500 + i)] = 30000.0f;  // a click in the third segment
  const auto types = decide(g);
  // The decision at call k settles the granule before the one examined: the granule before the
  // click starts, the click's own and the next are short, then stop and normal.
  EXPECT_EQ(types, (std::vector<int32_t>{0, 0, 1, 2, 2, 3, 0}));
}

TEST(BlockSwitching, QuietSignalsStayNormal) {
  std::vector<std::vector<float>> g(5, std::vector<float>(2 * 576, 0.0f));
  for (int i = 0; i < 576; ++i) g[2][2 * i] = (i % 2) ? 100.0f : -100.0f;  // energy far below the level
  EXPECT_EQ(decide(g), (std::vector<int32_t>(5, 0)));
}

TEST(BlockSwitching, PairingTable) {
  struct Case {
    int32_t a, b, want;
  };
  const Case cases[] = {{3, 1, 2}, {1, 3, 2}, {3, 0, 3}, {0, 1, 1}, {2, 0, 2}, {1, 1, 1}, {3, 3, 3}};
  for (const auto& c : cases) {
    AttackState s0{}, s1{};
    s0.final_type = c.a;
    s1.final_type = c.b;
    int32_t t0 = -1, t1 = -1;
    block_type_pair(&s0, &s1, 2, 1, &t0, &t1);
    EXPECT_EQ(t0, c.want);
    EXPECT_EQ(t1, c.want);
    EXPECT_EQ(s0.final_type, c.want);
    s0.final_type = c.a;
    s1.final_type = c.b;
    block_type_pair(&s0, &s1, 2, 0, &t0, &t1);  // dual channel: independent
    EXPECT_EQ(t0, c.a);
    EXPECT_EQ(t1, c.b);
  }
}

}  // namespace
}  // namespace mp3
