/*
 * Connects a test to the broker, checks at its end that containers, errors and blocks are back at
 * their starting counts, and wraps common broker calls. The helpers look up their proc by
 * interface, selector and proc name on each call and keep none of them. Containers from NewSpace
 * and NewConstant go back through Release, and errors through TakeMessage; a forgotten one shows
 * up in TearDown.
 */
#include "tests/platform/support/grv_fixture.h"

#include "engines/core/miv_client.h"

// The counts are read before MIVStartup, so whatever the client takes while connecting must be
// gone again after MIVShutdown.
void GrvTest::SetUp() {
  MIVBrokerTestClearFailures();
  MIVBrokerTestClearReported();
  containers_ = MIVBrokerTestLiveContainers();
  errors_ = MIVBrokerTestLiveErrors();
  blocks_ = MIVBrokerTestLiveBlocks();
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
}

void GrvTest::TearDown() {
  // Has to come before the counts are compared, so that the client's own references are no longer
  // among them.
  MIVShutdown();
  MIVBrokerTestClearFailures();
  EXPECT_EQ(MIVBrokerTestLiveContainers(), containers_);
  EXPECT_EQ(MIVBrokerTestLiveErrors(), errors_);
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks_);
}

void RegisterProgramProc(const char* iface, const char* selector, const char* procName,
                         MIVProcPtr proc) {
  auto reg = GrvProc<MIVRegisterProcAddressProc>("MIV", "MIVRegisterProcAddress",
                                                 "MIVRegisterProcAddress");
  ASSERT_NE(reg(iface, selector, procName, proc), 0);
}

void PushInterface(MIVContainerHandle port, const char* iface) {
  auto push = GrvProc<MIVRegisterInterfaceProc>("MIVContainerInterface", "RegisterInterface",
                                                "MIVRegisterInterfaceV2Proc");
  ASSERT_EQ(push(port, iface), nullptr);
}

std::string TakeMessage(MIVErrorHandle error) {
  // A null handle means success, so an empty message stands for no error.
  if (error == nullptr) return "";
  auto info = GrvProc<MIVGetErrorInfoProc>("MIVErrorInterface", "GetErrorInfo",
                                           "MIVGetErrorInfoProc");
  auto text = GrvProc<MIVGetCStringProc>("MIVStringInterface", "GetCString", "MIVGetCStringProc");
  auto release = GrvProc<MIVErrorReleaseProc>("MIVErrorInterface", "Release",
                                              "MIVErrorReleaseProc");
  MIVStringAtom message = nullptr, component = nullptr;
  int32_t id = 0;
  info(error, &message, &component, &id);
  // Copied into a std::string before the release, because the atom came from the error.
  std::string out = message ? text(message) : "";
  release(error);
  return out;
}

MIVContainerHandle NewSpace(int32_t kind) {
  auto make = GrvProc<GRVNewColorSpaceBaseProc>("GRVNewColorSpaceInterface", "NewBaseColorSpace",
                                                "GRVNewColorSpaceBaseProcV5");
  MIVContainerHandle out = nullptr;
  EXPECT_EQ(make(&out, kind, 0x2), nullptr);
  return out;
}

MIVContainerHandle NewConstant(MIVContainerHandle space, const float* values) {
  auto make = GrvProc<GRVNewConstantServerProc>("GRVNewPaintInterface", "NewConstantServer",
                                                "GRVNewConstantServerProcV3");
  MIVContainerHandle out = nullptr;
  EXPECT_EQ(make(&out, space, values), nullptr);
  return out;
}

void Release(MIVContainerHandle c) {
  GrvProc<MIVContainerReleaseProc>("MIVContainerInterface", "Release", "MIVReleaseContainerProc")(c);
}
