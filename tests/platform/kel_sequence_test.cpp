// Artwork footage as a still sequence through module KEL and D_YMp: the frame shown at a source
// time, the frame's spec with the footage's change indicator, a missing frame found silently,
// one import per file, and the specs a plug-in must give back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_dymp.h"
#include "platform/tessary/model/loader.h"
#include "tests/platform/support/grv_fixture.h"
#include "tests/platform/support/media_files.h"

namespace {

const char kRed[] = R"({"drafton": 1, "ops": [{"op": "color", "rgb": [1, 0, 0]}, {"op": "rect", "rect": [0, 0, 4, 4]},
  {"op": "fill"}]})";
const char kGreen[] = R"({"drafton": 1, "ops": [{"op": "color", "rgb": [0, 1, 0]}, {"op": "rect", "rect": [0, 0, 2, 4]},
  {"op": "fill"}]})";

class ArtworkSequence : public GrvTest {
 protected:
  void SetUp() override {
    GrvTest::SetUp();
    folder_ = std::make_unique<tessary::testing::TempMediaFolder>();
    dir_ = folder_->path();
    std::ofstream(dir_ + "/a.drafton") << kRed;
    std::ofstream(dir_ + "/b.drafton") << kGreen;
    // Two frames a second: a, a, b, a missing file, a.
    tessary::SetProject(tessary::model::LoadProjectText(R"({"project": "P", "items": [
      {"id": "walk", "type": "artwork", "files": ["a.drafton", "a.drafton", "b.drafton", "gone.drafton", "a.drafton"],
       "frame_rate": 2, "width": 4, "height": 4},
      {"id": "one", "type": "artwork", "file": "b.drafton", "width": 4, "height": 4},
      {"id": "c", "type": "composition", "width": 8, "height": 8, "frame_rate": 10, "duration": 1, "layers": []}]})",
                                                        dir_ + "/p.json"));
    before_ = tessary::CurrentLiveCounts();
    sequence_ = Record(0).spec;
    one_ = Record(1).spec;
  }
  void TearDown() override {
    EXPECT_EQ(tessary::CurrentLiveCounts(), before_);  // every frame spec given back
    tessary::SetProject(nullptr);
    GrvTest::TearDown();
  }
  D_YMp_FootageRecord Record(size_t item) {
    D_YMp_FootageRecord record{};
    EXPECT_EQ(D_YMp_GetFootageRecord(
                  reinterpret_cast<QXGP_FootageH>(tessary::GetProject()->items.at(item).get()), &record),
              QX_ERR_NONE);
    return record;
  }
  std::unique_ptr<tessary::testing::TempMediaFolder> folder_;  // removed with the fixture, also on failure
  std::string dir_;
  tessary::LiveCounts before_;
  KEL_SeqSpecH sequence_ = nullptr, one_ = nullptr;
};

TEST_F(ArtworkSequence, TheFrameIsTheSourceTimeTimesTheRateHeldAtBothEnds) {
  uint8_t is = 9;
  ASSERT_EQ(KEL_IsStillSeq(sequence_, &is), QX_ERR_NONE);
  EXPECT_EQ(is, 1);
  ASSERT_EQ(KEL_IsStillSeq(one_, &is), QX_ERR_NONE);
  EXPECT_EQ(is, 0);
  const struct {
    int32_t value;
    uint32_t scale;
    int32_t frame;
  } cases[] = {{-3, 10, 0}, {0, 1, 0}, {4, 10, 0}, {1, 2, 1}, {3, 5, 1}, {1, 1, 2}, {3, 2, 3}, {19, 10, 3}, {2, 1, 4},
               {100, 1, 4}};
  for (const auto& c : cases) {
    int32_t frame = -1;
    EXPECT_EQ(KELp_GetFrameNumForStillSeq(sequence_, c.value, c.scale, &frame), QX_ERR_NONE);
    EXPECT_EQ(frame, c.frame) << c.value << "/" << c.scale;
  }
  int32_t frame = -1;
  EXPECT_EQ(KELp_GetFrameNumForStillSeq(sequence_, 1, 0, &frame), QX_ERR_PARAMETER);
  EXPECT_EQ(KELp_GetFrameNumForStillSeq(one_, 1, 1, &frame), QX_ERR_STRUCT);
  EXPECT_EQ(KELp_GetFrameNumForStillSeq(reinterpret_cast<KEL_SeqSpecH>(&frame), 1, 1, &frame), QX_ERR_PARAMETER);
}

TEST_F(ArtworkSequence, EachFrameSpecSetsTheChangeIndicatorWhenItNamesAnotherFile) {
  EXPECT_EQ(Record(0).changed, 0);
  EXPECT_EQ(Record(0).display_list, nullptr);  // each frame's file has its own
  // Frames in the order an export might show them, and the indicator after each.
  const struct {
    int32_t frame;
    uint8_t changed;
  } steps[] = {{0, 1}, {1, 0}, {1, 0}, {2, 1}, {3, 1}, {3, 0}, {4, 1}, {0, 0}};
  MIVContainerHandle a = nullptr;  // frames 0, 1 and 4 show a.drafton
  for (const auto& s : steps) {
    KEL_SeqSpecH spec = nullptr;
    ASSERT_EQ(KELp_BuildFrameSeqFromFolder(s.frame, sequence_, &spec), QX_ERR_NONE);
    EXPECT_EQ(Record(0).changed, s.changed) << "frame " << s.frame;
    uint8_t sequence = 9;
    EXPECT_EQ(KEL_IsStillSeq(spec, &sequence), QX_ERR_NONE);
    EXPECT_EQ(sequence, 0);
    MIVContainerHandle list = nullptr;
    EXPECT_EQ(D_YMp_ReloadPurged(spec), QX_ERR_NONE);
    EXPECT_EQ(D_YMp_GetDisplayList(spec, &list), QX_ERR_NONE);
    EXPECT_EQ(list == nullptr, s.frame == 3);
    // One file, one import, whichever frame shows it.
    if (s.frame == 0 || s.frame == 1 || s.frame == 4) {
      if (!a) a = list;
      EXPECT_EQ(list, a);
    }
    EXPECT_EQ(KEL_DisposeSeqSpec(spec), QX_ERR_NONE);
  }
  KEL_SeqSpecH spec = reinterpret_cast<KEL_SeqSpecH>(&spec);
  EXPECT_EQ(KELp_BuildFrameSeqFromFolder(5, sequence_, &spec), QX_ERR_RANGE);
  EXPECT_EQ(spec, nullptr);
  EXPECT_EQ(KELp_BuildFrameSeqFromFolder(-1, sequence_, &spec), QX_ERR_RANGE);
  EXPECT_EQ(KELp_BuildFrameSeqFromFolder(0, one_, &spec), QX_ERR_STRUCT);
  EXPECT_EQ(KELp_BuildFrameSeqFromFolder(0, sequence_, nullptr), QX_ERR_PARAMETER);
  // The footage of one file never changes, and its own spec gives its record's artwork.
  EXPECT_EQ(Record(1).changed, 0);
  MIVContainerHandle list = nullptr;
  EXPECT_EQ(D_YMp_GetDisplayList(one_, &list), QX_ERR_NONE);
  EXPECT_EQ(list, Record(1).display_list);
  EXPECT_NE(list, nullptr);
  EXPECT_EQ(D_YMp_ReloadPurged(sequence_), QX_ERR_STRUCT);
  EXPECT_EQ(D_YMp_GetDisplayList(sequence_, &list), QX_ERR_STRUCT);
}

TEST_F(ArtworkSequence, AMissingFrameIsFoundWithoutAMessage) {
  tessary::ClearMessages();
  const struct {
    int32_t frame;
    uint8_t missing;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}};
  for (const auto& c : cases) {
    KEL_SeqSpecH spec = nullptr;
    ASSERT_EQ(KELp_BuildFrameSeqFromFolder(c.frame, sequence_, &spec), QX_ERR_NONE);
    uint8_t missing = 9;
    EXPECT_EQ(KEL_IsMissingSilent(spec, &missing), QX_ERR_NONE);
    EXPECT_EQ(missing, c.missing) << "frame " << c.frame;
    EXPECT_EQ(KEL_DisposeSeqSpec(spec), QX_ERR_NONE);
  }
  uint8_t missing = 9;
  EXPECT_EQ(KEL_IsMissingSilent(sequence_, &missing), QX_ERR_NONE);
  EXPECT_EQ(missing, 0);  // some of its files are there
  EXPECT_EQ(KEL_IsMissingSilent(sequence_, nullptr), QX_ERR_PARAMETER);
  EXPECT_TRUE(tessary::Messages().empty());
}

TEST_F(ArtworkSequence, OnlyBuiltSpecsAreGivenBack) {
  EXPECT_EQ(KEL_DisposeSeqSpec(nullptr), QX_ERR_NONE);
  EXPECT_EQ(KEL_DisposeSeqSpec(sequence_), QX_ERR_PARAMETER);  // the record's stays the host's
  KEL_SeqSpecH spec = nullptr;
  ASSERT_EQ(KELp_BuildFrameSeqFromFolder(2, sequence_, &spec), QX_ERR_NONE);
  EXPECT_EQ(tessary::CurrentLiveCounts().seq_specs, before_.seq_specs + 1);
  EXPECT_EQ(KEL_DisposeSeqSpec(spec), QX_ERR_NONE);
  EXPECT_EQ(KEL_DisposeSeqSpec(spec), QX_ERR_PARAMETER);  // already given back
}

}  // namespace
