// The encoder's bit-rate ranges by channels and sample rate.
#include <gtest/gtest.h>

#include "mp3/front/settings_table.h"

namespace {

TEST(SettingsTable, LooksUpExactRowsAndLeavesTheRangeOfAMissingOne) {
  const MP3::SettingsTable table;
  // The last three rows miss for different reasons: 22050 with 6 channels and 44100 with 3 are
  // absent pairs, and 44101 shows that a near rate is not rounded to 44100.
  const struct {
    int32_t rate, channels;
    bool found;
    int32_t min, max;
  } cases[] = {
      {11025, 1, true, 16000, 23999}, {22050, 1, true, 24000, 55999},  {44100, 1, true, 56000, 320000},
      {11025, 2, true, 16000, 39999}, {22050, 2, true, 40000, 95999},  {44100, 2, true, 96000, 320000},
      {8000, 1, true, 8000, 15999},   {48000, 2, true, 112000, 320000}, {48000, 6, true, 128000, 320000},
      {22050, 6, false, -1, -1},      {44100, 3, false, -1, -1},        {44101, 1, false, -1, -1},
  };
  for (const auto& c : cases) {
    // Missing rows expect this same -1, -1 back, so a lookup that cleared or defaulted the range
    // would fail.
    MP3::SettingsTable::Range range{-1, -1};
    // Starts as the opposite of the expected answer, so the check passes only if Lookup writes the
    // flag.
    bool found = !c.found;
    // A missing row still returns 0; only the flag reports it.
    EXPECT_EQ(table.Lookup(c.rate, c.channels, range, found), 0);
    EXPECT_EQ(found, c.found) << c.rate << "/" << c.channels;
    EXPECT_EQ(range, (MP3::SettingsTable::Range{c.min, c.max})) << c.rate << "/" << c.channels;
  }
}

}  // namespace
