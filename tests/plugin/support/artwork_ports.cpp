/*
 * Gives the port tests their surroundings and checks that nothing stays behind in the broker. The
 * fixture counts the broker's live objects, connects the client, registers both drawing ports and
 * opens a report; its teardown undoes this and compares the counts. The free helpers ask the
 * broker directly for its procedures, so they do not go through the client's connection. Errors
 * returned by port calls are handles that have to be passed to TakeErrorText, or they show up as a
 * difference in the counts.
 */
#include "tests/plugin/support/artwork_ports.h"

#include "engines/core/miv_client.h"
#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_core_procs.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/host/resource_files.h"
#include "platform/win/module.h"
#include "plugin/artwork/nox_port.h"
#include "plugin/localized_strings.h"
#include "plugin/artwork/nox_translate_port.h"

namespace pelagon::testing {
namespace {

// The broker returns an untyped procedure pointer, so F must be the signature that belongs to
// procName.
template <typename F>
F Core(const char* iface, const char* selector, const char* procName) {
  return reinterpret_cast<F>(MIVBrokerGetProc(iface, selector, procName));
}

}  // namespace

// The values are filled in by position and must keep the order of the struct's fields.
BrokerLive BrokerLive::Now() {
  return {MIVBrokerTestLiveContainers(), MIVBrokerTestLiveBlocks(),        MIVBrokerTestLiveAtoms(),
          MIVBrokerTestLiveErrors(),     MIVBrokerTestLiveSharedBuffers(), MIVBrokerTestLiveProgress()};
}

// GoogleTest finds this by its name and argument type, so a failed comparison prints named counts
// instead of raw bytes.
void PrintTo(const BrokerLive& o, std::ostream* os) {
  *os << "{containers " << o.containers << ", blocks " << o.blocks << ", atoms " << o.atoms << ", errors "
      << o.errors << ", buffers " << o.buffers << ", progress " << o.progress << "}";
}

MIVProcPtr PortMethod(MIVContainerHandle port, const char* selector, const char* procName) {
  auto atom = Core<MIVNewStringAtomProc>("MIVStringInterface", "NewStringAtom", "MIVNewStringAtomProc");
  auto drop = Core<MIVDeleteStringAtomProc>("MIVStringInterface", "DeleteStringAtom", "MIVDeleteStringAtomProc");
  auto get = Core<MIVGetMethodProc>("MIVContainerInterface", "GetMethod", "MIVGetMethodV3Proc");
  MIVStringAtom s = atom(selector), p = atom(procName);
  MIVProcPtr method = nullptr;
  MIVErrorHandle error = get(&method, port, s, p, 0);
  // Both atoms are dropped whether or not the lookup worked, and a lookup error is released
  // unread. The caller learns of a failure only from the null method.
  drop(s);
  drop(p);
  TakeErrorText(error);
  return method;
}

std::string TakeErrorText(MIVErrorHandle error) {
  if (error == nullptr) return "";
  auto message = Core<MIVErrorGetMessageProc>("MIVErrorInterface", "GetErrorMessage", "MIVErrorGetMessageProc");
  auto text = Core<MIVGetCStringProc>("MIVStringInterface", "GetCString", "MIVGetCStringProc");
  auto release = Core<MIVErrorReleaseProc>("MIVErrorInterface", "Release", "MIVErrorReleaseProc");
  const char* t = text(message(error));
  // Copied before the release below, because the text is reached through the error handle.
  std::string out = t ? t : "";
  release(error);
  // An error without text must not look like success to callers that compare with "", so it
  // becomes "(error)".
  return out.empty() ? "(error)" : out;
}

PluginStringTable::PluginStringTable() {
  char error[256] = {};
  WinModuleH module = WinLoadLibrary(PELAGON_PLUGIN_PATH, error, sizeof error);
  EXPECT_NE(module, nullptr) << error;
  // module_ stays null here, which tells the destructor that there is nothing to undo.
  if (!module) return;
  module_ = module;
  tessary::host::RegisterLoadedModule(module);
  // The resource file is open only while the string cache is being registered.
  const int16_t ref = tessary::host::OpenResourceFile(module);
  EXPECT_EQ(Q_ZRegisterLStrCache(&gStringCache, kLStrResourceId), 0);
  tessary::host::CloseResourceFile(ref);
}

// Undoes the constructor in reverse. The library goes last, so neither the cache nor the host's
// list still refers to it when it is freed.
PluginStringTable::~PluginStringTable() {
  if (!module_) return;
  auto module = static_cast<WinModuleH>(module_);
  Q_ZUnregisterLStrCache(&gStringCache);
  tessary::host::UnregisterLoadedModule(module);
  WinFreeLibrary(module);
}

void ArtworkPortTest::SetUp() {
  MIVBrokerTestClearFailures();
  MIVBrokerTestClearReported();
  // Counted before the client connects, so what the connection and the port registrations hold is
  // checked as well. TearDown has to shut the client down before it compares.
  before_ = BrokerLive::Now();
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  ASSERT_TRUE(artwork::RegisterNOXPortInterface());
  ASSERT_TRUE(artwork::RegisterNOXTranslatePortInterface());
  tessary::SetSaveDialogAnswer({false, dir_.File("movie.swf")});
  ASSERT_EQ(STOR_CreateLocSaveInteractive(0, "movie.swf", "Save", &movie_), 0);
  ASSERT_EQ(report_.Open(movie_), 0);
  ASSERT_EQ(report_.ResetUnsupportedTable(), 0);
  ASSERT_EQ(report_.SetRowTime("0:00"), 0);
  ASSERT_EQ(report_.SetLayerName("1: Art"), 0);
}

void ArtworkPortTest::TearDown() {
  // ReportText may already have closed the report.
  if (report_.IsOpen()) report_.Close();
  STOR_Dispose(movie_);
  MIVShutdown();
  MIVBrokerTestClearFailures();
  EXPECT_EQ(BrokerLive::Now(), before_);
}

// Ends the report, so a test calls it once, after its last drawing. The row and the table are
// closed before the file, and only CommitFiles puts it under the name read here, movieR.htm for
// movie.swf.
std::string ArtworkPortTest::ReportText() {
  report_.EndRow();
  report_.CloseUnsupportedTable();
  report_.Close();
  report_.CommitFiles();
  return tessary::testing::ReadFile(dir_.File("movieR.htm"));
}

MIVContainerHandle ArtworkPortTest::NewEnginePort() {
  MIVContainerHandle port = nullptr;
  EXPECT_EQ(MIVBrokerTestNewGStatePort(&port), nullptr);
  return port;
}

void ArtworkPortTest::ReleaseContainer(MIVContainerHandle container) {
  Core<MIVContainerReleaseProc>("MIVContainerInterface", "Release", "MIVReleaseContainerProc")(container);
}

void ArtworkPortTest::AddRef(MIVContainerHandle container) {
  Core<MIVContainerAddRefProc>("MIVContainerInterface", "AddRef", "MIVAddRefContainerV2Proc")(container);
}

// The search resumes one character after each hit, so overlapping ones count too: "aa" occurs
// twice in "aaa". An empty piece matches at each position and at the end, giving 4 for "abc".
int CountOf(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

}  // namespace pelagon::testing
