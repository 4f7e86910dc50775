// The host's progress dialog and its time-offset text.
#include <gtest/gtest.h>

#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_tesshost.h"

namespace {

// Joins the calls into one string, so a single comparison checks their content, number and order.
class Recorder : public tessary::ProgressSink {
 public:
  void Started(const std::string& title) override { events += "start " + title + ";"; }
  void Progress(int32_t c, int32_t m, const std::string& s) override {
    events += std::to_string(c) + "/" + std::to_string(m) + " " + s + ";";
  }
  void Stopped() override { events += "stop;"; }
  std::string events;
};

TEST(ProgressDialog, ShowsThroughTheSinkAndSeesTheCancelButton) {
  Recorder recorder;
  tessary::SetProgressSink(&recorder);
  // The second CheckForCancel is the one that sees the button pressed.
  tessary::SetCancelAtCheck(2);
  auto* dialog = new CDirDlgIntProgress;
  EXPECT_THROW(dialog->SetNewProgress(1, 2), QXErr);  // not started yet
  dialog->IDirDlgIntProgress(nullptr);
  dialog->SetDlgTitle("Exporting \xE2\x80\x9Cx.swf\xE2\x80\x9D");
  dialog->SetCancelButtonTitle("Stop");
  dialog->StartProgressDialog();
  dialog->SetNewProgress(1, 2);
  dialog->SetStatusText("Frame 1 of 2");
  dialog->ProcessProgressEvent();
  EXPECT_FALSE(dialog->CheckForCancel());
  dialog->SetNewProgress(5, 2);  // clamped
  dialog->ProcessProgressEvent();
  EXPECT_TRUE(dialog->CheckForCancel());
  EXPECT_TRUE(dialog->CheckForCancel());  // stays pressed
  dialog->Dispose();
  // Setting progress or status text reports nothing by itself; only ProcessProgressEvent does. The
  // status text carries over to the second report, 5 of 2 arrives as 2/2, and the stop comes with
  // Dispose.
  EXPECT_EQ(recorder.events, "start Exporting \xE2\x80\x9Cx.swf\xE2\x80\x9D;1/2 Frame 1 of 2;2/2 Frame 1 of 2;stop;");
  // Both settings outlive the test, and recorder is a local that is about to go.
  tessary::SetCancelAtCheck(0);
  tessary::SetProgressSink(nullptr);
}

// The time is added to the start, then split: 1/2 s from a start of 1 s is 1.5 s, which at 24
// frames a second is one second and 12 frames.
TEST(FormatTimeOffset, ShowsHoursMinutesSecondsAndFrames) {
  struct Case {
    Z_Time time;
    double fps;
    Z_Time start;
    const char* text;
  } cases[] = {
      {{0, 1}, 15, {0, 1}, "0:00:00:00"},       {{16, 15}, 15, {0, 1}, "0:00:01:01"},
      {{3725, 1}, 30, {0, 1}, "1:02:05:00"},    {{1, 2}, 24, {1, 1}, "0:00:01:12"},
      {{65536, 1964114}, 29.97, {0, 1}, "0:00:00:01"}, {{-1, 1}, 10, {0, 1}, "-0:00:01:00"},
  };
  for (const Case& c : cases) {
    char text[TESSHOST_TIME_TEXT_SIZE];
    // The rate is passed as 16.16 fixed point, rounded: 29.97 * 65536 = 1964113.92 becomes
    // 1964114. That is the scale in the fifth case, so its time is exactly one frame.
    ASSERT_EQ(FormatTimeOffset(&c.time, static_cast<int32_t>(c.fps * 65536 + 0.5), &c.start, text), 0);
    EXPECT_STREQ(text, c.text) << c.time.value << "/" << c.time.scale;
  }
  char text[TESSHOST_TIME_TEXT_SIZE];
  // A scale of zero would mean dividing by zero, so it is refused.
  const Z_Time bad{1, 0};
  EXPECT_EQ(FormatTimeOffset(&bad, 15 << 16, nullptr, text), QX_ERR_PARAMETER);
  uint32_t type, creator;
  ASSERT_EQ(GetDefaultHTMLTypeAndCreator(&type, &creator), 0);
  EXPECT_EQ(type, QX_FOUR_CHAR('T', 'E', 'X', 'T'));
}

}  // namespace
