// The graphics engine's graphics-state port, driven through the client's port wrappers: option
// bits, the state stack, the device-space path and the colour server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_factories.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CGRVGStatePort;
using MIV_T_NMT::CGRVPaint;

class GraphicsEnginePort : public ConnectedTest {
 protected:
  // The handle carries one reference, which each test hands over by passing true to the port
  // wrapper. A failed creation is only recorded, since a fatal assertion cannot be used in a
  // function that returns a value.
  static MIVContainerHandle NewPort() {
    MIVContainerHandle port = nullptr;
    EXPECT_EQ(MIVBrokerTestNewGStatePort(&port), nullptr);
    return port;
  }
};

// The casts cut off fractions, so a coordinate of 22.9 would show as 22. The tests therefore use
// matrices and points that give whole numbers.
std::string Fmt(const float* p) {
  return std::to_string(static_cast<int>(p[0])) + "," + std::to_string(static_cast<int>(p[1]));
}
// The callbacks cast d back to the vector that Walk passes in. They answer 1, and the walk goes on
// to the next segment after that answer.
uint8_t OnMove(const float* p, void* d) {
  static_cast<std::vector<std::string>*>(d)->push_back("M" + Fmt(p));
  return 1;
}
uint8_t OnLine(const float* p, void* d) {
  static_cast<std::vector<std::string>*>(d)->push_back("L" + Fmt(p));
  return 1;
}
uint8_t OnCurve(const float* a, const float* b, const float* c, void* d) {
  static_cast<std::vector<std::string>*>(d)->push_back("C" + Fmt(a) + " " + Fmt(b) + " " + Fmt(c));
  return 1;
}
uint8_t OnClose(void* d) {
  static_cast<std::vector<std::string>*>(d)->push_back("Z");
  return 1;
}

// M has to be named at the call because it cannot be deduced. An error comes back as a raw handle
// instead of being thrown, so the caller must check it or adopt it.
template <typename M, typename... A>
MIVErrorHandle Call(const CGRVGStatePort& port, int32_t selector, A... args) {
  return MIVProcAs<M>(port.Method(selector))(port.Container(), args...);
}
using Xy = MIVErrorHandle (*)(MIVContainerHandle, float, float);
using Curve = MIVErrorHandle (*)(MIVContainerHandle, float, float, float, float, float, float);
using NoArgs = MIVErrorHandle (*)(MIVContainerHandle);
using Matrix = MIVErrorHandle (*)(MIVContainerHandle, const float*);
using Width = MIVErrorHandle (*)(MIVContainerHandle, float);

std::vector<std::string> Walk(const CGRVGStatePort& port) {
  std::vector<std::string> out;
  port.IteratePathSegs(&OnMove, &OnLine, &OnCurve, &OnClose, &out);
  return out;
}

TEST_F(GraphicsEnginePort, TheDrawingSuppressedBitSticksUntilCleared) {
  CGRVGStatePort port(NewPort(), true);
  EXPECT_EQ(port.PortOptions(0, 0) & 0x4000u, 0u);
  // The first argument picks the operation: 0 reads, 2 sets the given bits and 3 clears them.
  port.PortOptions(2, 0x4000);
  EXPECT_EQ(port.PortOptions(0, 0) & 0x4000u, 0x4000u);
  port.PortOptions(3, 0x4000);
  EXPECT_EQ(port.PortOptions(0, 0) & 0x4000u, 0u);
}

TEST_F(GraphicsEnginePort, PathsAreKeptInDeviceSpaceUnderTheMatrixOfTheirTime) {
  CGRVGStatePort port(NewPort(), true);
  // A point becomes x' = 2x + 10 and y' = 3y + 20, so (1,1) lands on (12,23) and the curve's last
  // point (2,2) on (14,26).
  const float scaleAndMove[6] = {2, 0, 0, 3, 10, 20};
  Call<Xy>(port, GRVPortMethodsSel::MoveTo, 1.0f, 1.0f);  // before the matrix
  ASSERT_EQ(Call<NoArgs>(port, GRVPortMethodsSel::GSave), nullptr);
  Call<Matrix>(port, GRVPortMethodsSel::Concat, scaleAndMove);
  Call<Xy>(port, GRVPortMethodsSel::LineTo, 1.0f, 1.0f);
  Call<Curve>(port, GRVPortMethodsSel::CurveTo, 0.0f, 0.0f, 1.0f, 0.0f, 2.0f, 2.0f);
  // This brings back the earlier matrix but not the earlier path: the line and curve added since
  // GSave stay, and the next LineTo arrives unscaled as 5,5.
  ASSERT_EQ(Call<NoArgs>(port, GRVPortMethodsSel::GRestore), nullptr);
  Call<Xy>(port, GRVPortMethodsSel::LineTo, 5.0f, 5.0f);
  Call<NoArgs>(port, GRVPortMethodsSel::ClosePath);
  EXPECT_EQ(Walk(port), (std::vector<std::string>{"M1,1", "L12,23", "C10,20 12,20 14,26",
                                                  "L5,5", "Z"}));
  port.NewPath();
  EXPECT_TRUE(Walk(port).empty());
  // The arguments are x, y, width and height, so the far corner is (1+3, 2+4) = (4,6).
  port.Rect(1, 2, 3, 4);
  EXPECT_EQ(Walk(port), (std::vector<std::string>{"M1,2", "L4,2", "L4,6", "L1,6", "Z"}));
  // Clipping uses up the current path, so the next walk finds nothing.
  port.Clip();
  EXPECT_TRUE(Walk(port).empty());
}

TEST_F(GraphicsEnginePort, StateStackKeepsWidthAndColourServer) {
  CGRVGStatePort port(NewPort(), true);
  EXPECT_EQ(port.GetStrokeLineWidth(), 1.0f);
  MIV_T_NMT::CGRVColorSpace gray(kGRVCsGray, false, true, false, false, false);
  const float half = 0.5f;
  CGRVPaint paint(GRVNewConstantServer(gray.Container(), &half), true);
  port.SetColorServer(paint.Container());
  Call<Width>(port, GRVPortMethodsSel::SetLineWidth, 4.0f);
  Call<NoArgs>(port, GRVPortMethodsSel::GSave);
  Call<Width>(port, GRVPortMethodsSel::SetLineWidth, 9.0f);
  // Both the width and the colour server are changed inside the saved state, so the restore has to
  // bring back both.
  port.SetColorServer(nullptr);
  EXPECT_EQ(port.GetStrokeLineWidth(), 9.0f);
  // This balances the only GSave, which leaves the stack empty for the second GRestore below.
  Call<NoArgs>(port, GRVPortMethodsSel::GRestore);
  EXPECT_EQ(port.GetStrokeLineWidth(), 4.0f);
  CGRVPaint current = port.GetColorServer();
  EXPECT_EQ(current.Container(), paint.Container());
  EXPECT_EQ(current.GetConstantValues()[0], 0.5f);
  // Underflow is an error, not a crash.
  MIVErrorHandle underflow = Call<NoArgs>(port, GRVPortMethodsSel::GRestore);
  EXPECT_NE(underflow, nullptr);
  MIV_T_NMT::CMIVError adopted(underflow);
}

TEST_F(GraphicsEnginePort, UnbuiltMethodsAnswerAnEngineError) {
  CGRVGStatePort port(NewPort(), true);
  // The slot is filled and may be called; the engine answers with an error handle, which the next
  // line takes over.
  MIVErrorHandle e = Call<NoArgs>(port, GRVPortMethodsSel::ClipPath);
  MIV_T_NMT::CMIVError adopted(e);
  EXPECT_STREQ(adopted.what(), "not available in this engine");
}

}  // namespace
