// The options dialog from its layout script, worked by the scripted user: the control mapping,
// the JPEG quality coupling and the offered bit rates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/mox/scripted_user.h"
#include "platform/mox/utility.h"
#include "plugin/options_dialog.h"

namespace pelagon {
namespace {

using moxlyt::UserStep;
using moxui::controls::UI_HotTextNumber;
using moxui::controls::UI_Popup;

// This and the next three helpers each build one step of the scripted user, filling only the
// fields its kind needs and leaving the others at their defaults.
UserStep Popup(const char* id, int32_t index) {
  UserStep s;
  s.kind = UserStep::kChoosePopupIndex;
  s.identifier = id;
  s.index = index;
  return s;
}
UserStep PopupItem(const char* id, const char16_t* item) {
  UserStep s;
  s.kind = UserStep::kChoosePopupItem;
  s.identifier = id;
  s.item = item;
  return s;
}
UserStep Check(const char* id, bool on) {
  UserStep s;
  s.kind = UserStep::kSetCheckbox;
  s.identifier = id;
  s.on = on;
  return s;
}
UserStep Number(const char* id, double value) {
  UserStep s;
  s.kind = UserStep::kTypeNumber;
  s.identifier = id;
  s.number = value;
  return s;
}

// Each Run builds a new dialog over the same settings_, so what one Run stores is the starting
// point of the next within a test.
class DialogTest : public ::testing::Test {
 protected:
  // The scripted user is set outside the fixture object, so it would otherwise still be in force
  // for the next test.
  void TearDown() override { moxlyt::ClearScriptedUser(); }
  // Runs the dialog on `settings` with the steps and OK; the dialog stays for inspection.
  void Run(std::vector<UserStep> steps, bool ok = true) {
    // Must come before ParseLytScript, which runs the dialog: by the time it returns, the steps
    // are done and the result is known.
    moxlyt::SetScriptedUser({std::move(steps), ok});
    std::ifstream file(std::string(PELAGON_SOURCE_DIR) + "/resources/options_dialog_script.lyt");
    std::stringstream script;
    script << file.rdbuf();
    dialog_ = std::make_unique<SWFExportDialog>(&settings_, nullptr);
    dialog_->ParseLytScript(script);
    EXPECT_TRUE(moxlyt::ScriptedUserProblems().empty()) << ::testing::PrintToString(moxlyt::ScriptedUserProblems());
    // Does what OK stands for: the controls are copied to settings_ only on result 1, so a
    // cancelled run leaves the settings alone.
    if (dialog_->GetView()->GetResult() == 1) dialog_->ReadDialogControls();
  }
  // Gives null if the identifier is unknown or names a control of another type.
  UI_Popup* PopupControl(const char* id) { return dynamic_cast<UI_Popup*>(dialog_->GetUINodePtr(id)); }
  std::vector<std::string> BitRateItems() {
    std::vector<std::string> out;
    for (const auto& item : PopupControl("bitRatePopup")->GetItems()) out.push_back(moxcore::utility::UTF16ToUTF8(item));
    return out;
  }
  ExportSettings settings_;
  std::unique_ptr<SWFExportDialog> dialog_;
};

TEST_F(DialogTest, ControlsMapToTheSettings) {
  settings_.flags = 0;
  Run({Popup("unsupportedFeaturesPopup", 1), Check("loopContinouslyCheck", true), Check("preventImportCheck", true),
       Check("includeObjectNamesCheck", true), Check("includeWebLinksCheck", true), Check("flattenDraftonCheck", true),
       Check("exportAudioCheck", true), Popup("sampleRatePopup", 2), Popup("channelsPopup", 1),
       PopupItem("bitRatePopup", u"128 Kbps")});
  // The first popup and the five checkboxes after it each set one of the six low bits: 1 + 2 + 4 +
  // 8 + 16 + 32 = 63. The audio controls have fields of their own.
  EXPECT_EQ(settings_.flags, 63u);
  EXPECT_EQ(settings_.export_audio, 1);
  EXPECT_EQ(settings_.sample_rate_index, 2);
  EXPECT_EQ(settings_.channels_index, 1);
  // A Kbps here is 1024 bits per second: 128 * 1024 = 131072.
  EXPECT_EQ(settings_.bit_rate, 131072);
  settings_.flags = 0xFFFF;  // bits above 5 are not kept either
  Run({Popup("unsupportedFeaturesPopup", 0), Check("loopContinouslyCheck", false)});
  // Popup entry 0 and the cleared checkbox take away the two lowest bits, 63 - 3 = 60. The
  // controls not touched keep the bits they were opened with.
  EXPECT_EQ(settings_.flags, 60u);
}

TEST_F(DialogTest, JpegQualityNumberAndPopupFollowEachOther) {
  Run({});
  EXPECT_EQ(PopupControl("jpegQualityPopup")->GetValue(), 1);  // quality 5 shows Medium
  const struct {
    UserStep step;
    int32_t quality, popup;
  } cases[] = {{Popup("jpegQualityPopup", 2), 6, 2}, {Popup("jpegQualityPopup", 3), 10, 3},
               {Popup("jpegQualityPopup", 0), 0, 0}, {Number("jpegQualityValue", 7), 7, 2},
               {Number("jpegQualityValue", 3), 3, 0}, {Number("jpegQualityValue", 10), 10, 3}};
  for (const auto& c : cases) {
    // Put back to 5 for each case, so that the step alone accounts for the result. A typed 7 shows
    // entry 2 but is stored as 7, not as the 6 that choosing entry 2 gives.
    settings_.jpeg_quality = 5;
    Run({c.step});
    EXPECT_EQ(settings_.jpeg_quality, c.quality) << c.step.identifier << " " << c.step.index << " " << c.step.number;
    EXPECT_EQ(PopupControl("jpegQualityPopup")->GetValue(), c.popup);
  }
}

TEST_F(DialogTest, OffersTheMultiplesOf8192InsideTheEncodersRange) {
  const struct {
    int32_t rate, channels;
    size_t count;
    const char *first, *last;
  } cases[] = {{0, 0, 1, "16 Kbps", "16 Kbps"},  {0, 1, 3, "16 Kbps", "32 Kbps"}, {1, 0, 4, "24 Kbps", "48 Kbps"},
               {1, 1, 7, "40 Kbps", "88 Kbps"},  {2, 0, 33, "56 Kbps", "312 Kbps"}, {2, 1, 28, "96 Kbps", "312 Kbps"}};
  for (const auto& c : cases) {
    settings_.sample_rate_index = c.rate;
    settings_.channels_index = c.channels;
    Run({});
    const auto items = BitRateItems();
    // Two entries precede the rates: Auto and an empty one. The rates step by 8 Kbps, so 44100 Hz
    // mono from 56 to 312 gives (312 - 56) / 8 + 1 = 33.
    ASSERT_EQ(items.size(), c.count + 2) << c.rate << "/" << c.channels;
    EXPECT_EQ(items[0], "Auto");
    EXPECT_EQ(items[1], "");
    EXPECT_EQ(items[2], c.first);
    EXPECT_EQ(items.back(), c.last);
  }
}

TEST_F(DialogTest, ChangingTheFormatKeepsAnOfferedRateElseTakesTheHighest) {
  settings_.export_audio = 1;
  settings_.sample_rate_index = 2;
  settings_.channels_index = 1;
  settings_.bit_rate = 131072;
  // 22050 Hz stereo offers 40 to 88 Kbps, so the stored 128 Kbps is not in the new list and the
  // highest, 88 * 1024 = 90112, takes its place.
  Run({Popup("sampleRatePopup", 1)});
  EXPECT_EQ(settings_.bit_rate, 90112);  // 88 Kbps
  Run({Popup("sampleRatePopup", 2)});
  EXPECT_EQ(settings_.bit_rate, 319488);  // 312 Kbps: 88 Kbps is not offered at 44100 Hz stereo
  settings_.bit_rate = 0;
  Run({Popup("sampleRatePopup", 0)});
  EXPECT_EQ(settings_.bit_rate, 0);  // Auto stays Auto
  // A stored rate that is not offered selects the last offered one, which OK stores.
  settings_.sample_rate_index = 1;
  settings_.channels_index = 0;
  // 48000 is no multiple of 8192. At 22050 Hz mono the list ends with 48 Kbps, which is 48 * 1024
  // = 49152.
  settings_.bit_rate = 48000;
  Run({});
  EXPECT_EQ(settings_.bit_rate, 49152);
}

TEST_F(DialogTest, AudioPopupsAreDisabledWithoutAudioButKeepTheirValues) {
  settings_.export_audio = 0;
  settings_.sample_rate_index = 2;
  Run({});
  EXPECT_TRUE(PopupControl("sampleRatePopup")->IsDisabled());
  EXPECT_TRUE(PopupControl("bitRatePopup")->IsDisabled());
  // OK was pressed here, so the index was read back from a disabled popup and must survive that.
  EXPECT_EQ(settings_.sample_rate_index, 2);
  Run({Check("exportAudioCheck", true)});
  EXPECT_FALSE(PopupControl("channelsPopup")->IsDisabled());
}

TEST_F(DialogTest, CancelLeavesTheSettingsAsTheyWere) {
  settings_.flags = 1;
  ExportSettings copy = settings_;
  EXPECT_ANY_THROW(RunOptionsDialog(&copy));  // no layout script in this process: the caller reports it
  EXPECT_EQ(copy.dialog_accepted, 0);
  // The false makes the scripted user cancel after ticking the box.
  Run({Check("loopContinouslyCheck", true)}, false);
  EXPECT_EQ(settings_.flags, 1u);
}

TEST(SampleRates, IndexToRate) {
  int32_t rate = 0;
  // An index outside 0 to 2 returns 1 but still sets the rate, to 22050, so the output is usable
  // even when the result is ignored.
  for (auto [index, expected, result] : {std::tuple{0, 11025, 0}, {1, 22050, 0}, {2, 44100, 0}, {3, 22050, 1}, {-1, 22050, 1}}) {
    EXPECT_EQ(SampleRateFromIndex(index, &rate), result);
    EXPECT_EQ(rate, expected);
  }
  // Unlike SampleRateFromIndex, which falls back to a default, this function throws for a rate
  // index it does not know.
  EXPECT_THROW(GetAllowedBitRates(5, 0), QXErr);
}

}  // namespace
}  // namespace pelagon
