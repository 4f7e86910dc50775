// Display-list ports of the graphics engine stand-in: what is recorded plays back through the
// target's own methods (a program's overrides included), in device coordinates, with comments
// handed to the callback; failures of a program's proc end the playback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/core/miv_error.h"
#include "engines/grv/grv_clients.h"
#include "tests/platform/support/grv_fixture.h"

namespace {

using MIV_T_NMT::CGRVDisplayListPort;
using MIV_T_NMT::CGRVGStatePort;

// What the program-side override saw, in order.
std::vector<std::string>* gSeen = nullptr;
// What ProgramStroke answers. Null means success; a test puts an error handle here to make the
// program's proc fail in the middle of a playback.
MIVErrorHandle gAnswer = nullptr;

// Cuts the coordinates to whole numbers for short, readable expectations. The tests use only
// points that land on whole device units, so nothing is lost.
std::string Pt(const float* p) {
  return std::to_string(static_cast<int>(p[0])) + "," + std::to_string(static_cast<int>(p[1]));
}
// The comma notes the point first and then answers 1, with which the iteration goes on to the next
// segment. The three procs below do the same.
uint8_t OnMove(const float* p, void*) { return gSeen->push_back("M" + Pt(p)), 1; }
uint8_t OnLine(const float* p, void*) { return gSeen->push_back("L" + Pt(p)), 1; }
uint8_t OnCurve(const float* a, const float* b, const float* c, void*) {
  return gSeen->push_back("C" + Pt(a) + " " + Pt(b) + " " + Pt(c)), 1;
}
uint8_t OnClose(void*) { return gSeen->push_back("Z"), 1; }

// A program's Fill: reads the state the engine keeps, then lets the port's own fill run.
MIVErrorHandle ProgramFill(MIVContainerHandle port) {
  CGRVGStatePort gs(port);
  gSeen->push_back("fill w=" + std::to_string(static_cast<int>(gs.GetStrokeLineWidth())));
  // The path has to be read before the port's own fill runs, because that fill uses it up.
  gs.IteratePathSegs(&OnMove, &OnLine, &OnCurve, &OnClose, nullptr);
  MIVProcPtr parent = nullptr;
  auto getParent = GrvProc<MIVGetParentMethodProc>("MIVContainerInterface", "GetParentMethod",
                                                   "MIVGetParentMethodV2Proc");
  // Asks for the method that ProgramPort's Fill covers. Calling the port's Fill by the usual road
  // would arrive in this override again and never end.
  EXPECT_EQ(getParent(&parent, port, "ProgramPort", "Fill", "GRVPortFillProcV2"), nullptr);
  // Passing on the parent's answer keeps an error of the port's own fill visible to the playback.
  return reinterpret_cast<GRVPortMethod>(parent)(port);
}

// Unlike ProgramFill, this does not call the method it covers: it leaves a note and gives the
// answer the test chose.
MIVErrorHandle ProgramStroke(MIVContainerHandle) {
  gSeen->push_back("stroke");
  return gAnswer;
}

void OnComment(MIVContainerHandle, const char* text) { gSeen->push_back(std::string("#") + text); }

class GrvDisplayList : public GrvTest {
 protected:
  void SetUp() override {
    GrvTest::SetUp();
    // The procs are plain functions that reach the list through this pointer. The fixture is new
    // for each test, so the list starts empty.
    gSeen = &seen_;
    gAnswer = nullptr;
  }
  // Gives a port whose Fill and Stroke are the program's. Registering the procs only files them
  // under "ProgramPort"; pushing that interface puts them over the port's own methods. The caller
  // has to take over the port, here by a wrapper made with true. EXPECT is used because ASSERT
  // cannot stand in a function that returns a value.
  static MIVContainerHandle NewTarget() {
    MIVContainerHandle port = nullptr;
    EXPECT_EQ(MIVBrokerTestNewGStatePort(&port), nullptr);
    RegisterProgramProc("ProgramPort", "Fill", "GRVPortFillProcV2", MIVProcPtr(&ProgramFill));
    RegisterProgramProc("ProgramPort", "Stroke", "GRVPortStrokeProcV2",
                        MIVProcPtr(&ProgramStroke));
    PushInterface(port, "ProgramPort");
    return port;
  }
  std::vector<std::string> seen_;
};

// Looks up a port's method by selector and proc name. F is the caller's choice and nothing here
// checks it against the name, so the two must be changed together.
template <typename F>
F M(const CGRVDisplayListPort& p, const char* sel, const char* name) {
  return GrvMethod<F>(p.Container(), sel, name);
}

TEST_F(GrvDisplayList, PlaybackReachesTheTargetsOverridesInDeviceSpaceAndHandsOverComments) {
  CGRVDisplayListPort rec(CGRVDisplayListPort::NewPort(nullptr), true);
  ASSERT_NE(rec.Container(), nullptr);
  MIVContainerHandle r = rec.Container();
  // Maps (x, y) to (2x + 10, 2y + 20): the recorded (0, 0) comes back as 10,20 and (5, 0) as
  // 20,20.
  const float twiceAndMoved[6] = {2, 0, 0, 2, 10, 20};
  auto addComment = GrvProc<GRVPortAddCommentMethod>(
      "GRVDisplayListPortInterface", "AddComment", "GRVDisplayListPortAddCommentProc");
  ASSERT_EQ(addComment(r, "DF5_BeginLayer 1"), nullptr);
  M<GRVPortMethod>(rec, "GSave", "GRVPortGSaveProc")(r);
  M<GRVPortConcatMethod>(rec, "Concat", "GRVPortConcatProc")(r, twiceAndMoved);
  // Set after the matrix that doubles everything, yet read back as 3: the state keeps the width in
  // the units it was given in. After the GRestore the second fill sees 1 again.
  M<GRVPortFloatMethod>(rec, "SetLineWidth", "GRVPortSetLineWidthProc")(r, 3.0f);
  M<GRVPortPointMethod>(rec, "MoveTo", "GRVPortMoveToProc")(r, 0, 0);
  M<GRVPortPointMethod>(rec, "LineTo", "GRVPortLineToProc")(r, 5, 0);
  // This form of curve takes the current point as its first control point. That is why the
  // playback shows three points, 20,20 then 20,30 and 10,30, for the two given here.
  M<GRVPortCurveToVMethod>(rec, "CurveToV", "GRVPortCurveToVProc")(r, 5, 5, 0, 5);
  M<GRVPortMethod>(rec, "ClosePath", "GRVPortClosePathProc")(r);
  M<GRVPortMethod>(rec, "Fill", "GRVPortFillProcV2")(r);
  M<GRVPortMethod>(rec, "GRestore", "GRVPortGRestoreProc")(r);
  // Recorded after the GRestore, so the matrix no longer applies and the corners come back as
  // given, from 1,1 to 3,3.
  M<GRVPortRectMethod>(rec, "Rect", "GRVPortRectProc")(r, 1, 1, 2, 2);
  M<GRVPortMethod>(rec, "Fill", "GRVPortFillProcV2")(r);
  ASSERT_EQ(addComment(r, "DF5_EndLayer"), nullptr);
  // One for each call above, the two comments included. The rectangle counts once, though it comes
  // back as five path segments.
  EXPECT_EQ(GRVStandInRecordedCount(r), 13);

  MIVContainerHandle target = NewTarget();
  {
    CGRVGStatePort holder(target, true);
    rec.PlayDisplayList(holder, MIVProcPtr(&OnComment));
    // The port's own Fill ran after the override: the path is gone.
    seen_.push_back("after");
    holder.IteratePathSegs(&OnMove, &OnLine, &OnCurve, &OnClose, nullptr);
  }
  const std::vector<std::string> want = {
      "#DF5_BeginLayer 1", "fill w=3", "M10,20", "L20,20", "C20,20 20,30 10,30", "Z",
      "fill w=1",          "M1,1",     "L3,1",   "L3,3",   "L1,3",               "Z",
      "#DF5_EndLayer",     "after"};
  EXPECT_EQ(seen_, want);
}

TEST_F(GrvDisplayList, ANullCallbackSkipsCommentsAndTheDisplayListPlaysLikeItsPort) {
  CGRVDisplayListPort rec(CGRVDisplayListPort::NewPort(nullptr), true);
  MIVContainerHandle r = rec.Container();
  auto addComment = GrvProc<GRVPortAddCommentMethod>(
      "GRVDisplayListPortInterface", "AddComment", "GRVDisplayListPortAddCommentProc");
  addComment(r, "DF5_BeginLayer");
  M<GRVPortRectMethod>(rec, "Rect", "GRVPortRectProc")(r, 0, 0, 1, 1);
  M<GRVPortMethod>(rec, "Fill", "GRVPortFillProcV2")(r);
  MIV_T_NMT::CGRVDisplayList list = rec.GetDisplayList();
  CGRVGStatePort target(NewTarget(), true);
  rec.PlayDisplayList(target, nullptr);
  // The display list is played through the first entry of its own method table, not through the
  // recording port's interface.
  auto play = reinterpret_cast<GRVDisplayListPlayProc>(list.Table()[0]);
  ASSERT_EQ(play(list.Container(), target.Container(), 0, nullptr), nullptr);
  // Both playbacks give the same six entries. So playing does not use the recording up, the fill
  // leaves no path behind for the second round, and the recorded comment appears in neither.
  EXPECT_EQ(seen_, (std::vector<std::string>{"fill w=1", "M0,0", "L1,0", "L1,1", "L0,1", "Z",
                                             "fill w=1", "M0,0", "L1,0", "L1,1", "L0,1", "Z"}));
}

TEST_F(GrvDisplayList, AProgramProcsErrorOrUndefinedAnswerEndsThePlayback) {
  CGRVDisplayListPort rec(CGRVDisplayListPort::NewPort(nullptr), true);
  MIVContainerHandle r = rec.Container();
  M<GRVPortMethod>(rec, "Stroke", "GRVPortStrokeProcV2")(r);
  // The second stroke is there to be missed: one entry in the list after the playback shows that
  // it ended at the first.
  M<GRVPortMethod>(rec, "Stroke", "GRVPortStrokeProcV2")(r);
  CGRVGStatePort target(NewTarget(), true);
  auto play = GrvProc<GRVDisplayListPortPlayProc>("GRVDisplayListPortInterface",
                                                  "PlayDisplayList",
                                                  "GRVDisplayListPortPlayDisplayListProcV3");
  auto newError = GrvProc<MIVNewErrorProc>("MIVErrorInterface", "NewError", "MIVNewErrorProc");
  gAnswer = newError("the program failed", "NOX", 3, 0, 0);
  EXPECT_EQ(TakeMessage(play(r, target.Container(), 0, nullptr)), "the program failed");
  EXPECT_EQ(seen_.size(), 1u);
  // An answer that is no error handle at all (a proc that returns nothing) is caught.
  static int notAnError = 0;
  gAnswer = reinterpret_cast<MIVErrorHandle>(&notAnError);
  EXPECT_EQ(TakeMessage(play(r, target.Container(), 0, nullptr)),
            "a port proc answered an invalid error handle");
  gAnswer = nullptr;
}

TEST_F(GrvDisplayList, TheStateStackGuardsItsSavesAndGroups) {
  MIVContainerHandle p = nullptr;
  ASSERT_EQ(MIVBrokerTestNewGStatePort(&p), nullptr);
  // Gives the message of the error a method answers, or an empty string when it succeeds.
  auto call = [p](const char* sel, const char* name) {
    return TakeMessage(GrvMethod<GRVPortMethod>(p, sel, name)(p));
  };
  auto alpha = [p]() {
    // -1 is no valid alpha, so an answer that was never written would stand out.
    float a = -1;
    EXPECT_EQ(GrvMethod<GRVGStatePortGetAlphaMethod>(p, "GetAlpha", "GRVGStatePortGetAlphaProc")(p, &a),
              nullptr);
    return a;
  };
  // A new port has no saved state, and its starting state does not count as one.
  EXPECT_EQ(call("GRestore", "GRVPortGRestoreProc"), "graphics state stack underflow");
  EXPECT_EQ(call("EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2"),
            "no transparency group is open");
  GrvMethod<GRVPortSetAlphaMethod>(p, "SetAlpha", "GRVPortSetAlphaProc")(p, 0.5f, 0);
  GrvMethod<GRVPortStartGroupMethod>(p, "StartTransparencyGroup",
                                     "GRVPortStartTransparencyGroupProcV2")(p, 1, 0);
  EXPECT_EQ(alpha(), 1.0f);  // inside the group alpha starts again
  // Starting the group put the outer state away, but GRestore may not reach it: within a group
  // only saves made there can be restored.
  EXPECT_EQ(call("GRestore", "GRVPortGRestoreProc"), "graphics state stack underflow");
  EXPECT_EQ(call("GSave", "GRVPortGSaveProc"), "");
  // The save made inside is still open. Ending the group drops it without an error and goes back
  // to the state from before the group, so alpha is 0.5 again and not 1.
  EXPECT_EQ(call("EndTransparencyGroup", "GRVPortEndTransparencyGroupProcV2"), "");
  EXPECT_EQ(alpha(), 0.5f);
  const float dash[2] = {-1, 2};
  EXPECT_EQ(TakeMessage(GrvMethod<GRVPortSetLineDashMethod>(p, "SetLineDash",
                                                            "GRVPortSetLineDashProc")(p, dash, 2, 0)),
            "invalid line dash");
  Release(p);
}

TEST_F(GrvDisplayList, TheFactoryCanBeMadeToGiveNoPort) {
  // Makes the factory proc of this name fail until the failures are cleared. The wrapper then
  // gives null, which callers have to check for, and the port made after the clearing shows that
  // nothing of the failure stays behind.
  MIVBrokerTestFailProc("GRVDisplayListPortNewPortProcV7", "no port", "GRV", 1);
  EXPECT_EQ(CGRVDisplayListPort::NewPort(nullptr), nullptr);
  MIVBrokerTestClearFailures();
  CGRVDisplayListPort again(CGRVDisplayListPort::NewPort(nullptr), true);
  EXPECT_NE(again.Container(), nullptr);
}

}  // namespace
