// Settings in the host's preferences: defaults, corrections, hidden preferences never written.
#include <gtest/gtest.h>

#include <fstream>

#include "plugin/export_settings.h"
#include "platform/tessary/host_control.h"
#include "tests/app/support/run_program.h"
#include "tests/plugin/support/plugin_fixture.h"

namespace pelagon {
namespace {

// Runs the settings readers and the writer against a real preferences file in a temporary folder.
// Use() replaces the file's text and points the host at it; the readers then go through the
// persistent-data suite, the only entry of the suite table filled here. Stored() reads the file
// back directly, so it shows what really reached the disk.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(""); }
  void TearDown() override {
    if (suites_.persistent_data) tessary::BasicSuite()->ReleaseSuite(QXGP_PERSISTENT_DATA_SUITE, 1);
    tessary::SetPreferencesFile("");
  }
  void Use(const std::string& prefs) {
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // whole text is on disk before the host is given the path.
    std::ofstream(dir_.File("prefs.ini")) << prefs;
    tessary::SetPreferencesFile(dir_.File("prefs.ini"));
    // SetUp already calls Use, so a test's own call finds the suite held. Acquiring it once
    // matches the single release in TearDown.
    if (!suites_.persistent_data) {
      const void* suite = nullptr;
      ASSERT_EQ(tessary::BasicSuite()->AcquireSuite(QXGP_PERSISTENT_DATA_SUITE, 1, &suite), 0);
      suites_.persistent_data = static_cast<const QXGP_PersistentDataSuite1*>(suite);
    }
  }
  std::string Stored() const { return tessary::testing::ReadFile(dir_.File("prefs.ini")); }
  tessary::testing::TempFolder dir_;
  SuiteTable suites_;
};

TEST_F(SettingsTest, NothingStoredGivesTheDefaults) {
  ExportSettings s;
  ASSERT_EQ(ReadExportSettings(&s, &suites_), 0);
  EXPECT_EQ(s.flags, 1u);
  EXPECT_EQ(s.jpeg_quality, 5);
  EXPECT_EQ(s.export_audio, 0);
  EXPECT_EQ(s.sample_rate_index, 1);
  EXPECT_EQ(s.channels_index, 0);
  EXPECT_EQ(s.bit_rate, 0);
}

TEST_F(SettingsTest, StoredTextsAreReadAndOutOfRangeValuesCorrected) {
  Use("[KRVNPelagon]\nDialog Options=abc\nDialog Output Audio (Boolean)=7\nDialog Audio Sample Rate=9\n"
      "Dialog Audio Num Channels=-2\nDialog JPEG Quality=42\nDialog Audio Bit Rate=65536\n");
  ExportSettings s;
  // Differs from the default of 1, so a kept value can be told from a default put in its place.
  s.flags = 18;
  ASSERT_EQ(ReadExportSettings(&s, &suites_), 0);
  EXPECT_EQ(s.flags, 18u);  // "abc" is no number: the flags keep their value
  EXPECT_EQ(s.export_audio, 1);
  // A bad index or quality falls back to its default, not to the nearest limit: 9 becomes 1 and 42
  // becomes 5, as if nothing were stored. The Boolean above differs: 7 counts as on, though its
  // default is off.
  EXPECT_EQ(s.sample_rate_index, 1);
  EXPECT_EQ(s.channels_index, 0);
  EXPECT_EQ(s.jpeg_quality, 5);
  EXPECT_EQ(s.bit_rate, 65536);
  // Writing stores the corrected values, so the unreadable "abc" is replaced by the kept 18.
  ASSERT_EQ(WriteExportSettings(&s, &suites_), 0);
  const std::string stored = Stored();
  for (const char* line : {"Dialog Options=18", "Dialog Output Audio (Boolean)=1", "Dialog Audio Sample Rate=1",
                           "Dialog Audio Num Channels=0", "Dialog JPEG Quality=5", "Dialog Audio Bit Rate=65536"})
    EXPECT_NE(stored.find(line), std::string::npos) << line << "\n" << stored;
}

TEST_F(SettingsTest, HiddenPreferencesAreReadWithTheirDefaultsAndNeverWritten) {
  // Each start value differs from the default expected below, so a reader that left its output
  // alone would be noticed.
  int32_t flags = 0, threshold = 0, clip = -1, latency = 0;
  bool clipping = false, embed = false;
  uint32_t creator = 0;
  ASSERT_EQ(ReadFlattenSettings(&suites_, &flags, &threshold, &clip), 0);
  ASSERT_EQ(ReadInitialAudioStreamValue(&suites_, &latency), 0);
  ASSERT_EQ(ReadAddClippingObjects(&suites_, &clipping), 0);
  ASSERT_EQ(ReadEmbedSwfInReport(&suites_, &embed), 0);
  EXPECT_EQ(flags, 97);
  EXPECT_EQ(threshold, 65535);
  EXPECT_EQ(clip, 0);
  EXPECT_EQ(latency, 1633);
  EXPECT_TRUE(clipping);
  EXPECT_TRUE(embed);
  // Reading a missing preference must not store its default, so the file is still empty.
  EXPECT_EQ(Stored(), "");

  Use("[KRVNPelagon]\nSWF File Creator=WXYZ\nEmbed SWF In Report (Boolean)=0\n");
  ASSERT_EQ(ReadSwfFileCreator(&suites_, &creator), 0);
  // The creator is compared byte by byte as it lies in memory, so the text order must hold
  // whatever the machine's byte order.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&creator);
  EXPECT_EQ(std::string(bytes, bytes + 4), "WXYZ");
  // The earlier read left embed true, so false can only come from the stored 0.
  ASSERT_EQ(ReadEmbedSwfInReport(&suites_, &embed), 0);
  EXPECT_FALSE(embed);
}

}  // namespace
}  // namespace pelagon
