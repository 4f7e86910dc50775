// Pieces of the command and the driver on their own: the output stream, the report's feature
// rows, the SWF exception messages, the render-abort callback and the JPEG module's options.
#include <gtest/gtest.h>

#include "plugin/export_command.h"
#include "plugin/export_driver.h"
#include "plugin/export_report.h"
#include "plugin/nox_stream.h"
#include "plugin/plugin_entry.h"
#include "tests/app/support/run_program.h"
#include "tests/plugin/support/host_file.h"

namespace pelagon {
namespace {

class PiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tessary::SetMessageSink([](const std::string&) {});
    tessary::ClearMessages();
  }
  void TearDown() override {
    tessary::ClearUserAbort();
    tessary::SetMessageSink(nullptr);
  }
  tessary::testing::TempFolder dir_;
};

TEST_F(PiecesTest, TheStreamPatchesEarlierBytesAndContinuesAfterThem) {
  const std::string path = dir_.File("s.swf");
  {
    ONoxStream stream(testing::HostFileSpec(path), 0x32465753u);
    stream.Open();
    for (int i = 0; i < 8; ++i) stream.PutByte(0x30 + i);
    EXPECT_EQ(stream.Tell(), 8u);
    stream.WriteByteAt(0x141, 4);  // only the low byte counts
    stream.PutByte('b');
    stream.PutByte('c');
    stream.PutByte('d');
    EXPECT_EQ(stream.Tell(), 8u);
    stream.Close();
    stream.Commit();
  }
  EXPECT_EQ(tessary::testing::ReadFile(path), "0123Abcd");
  uint32_t type = 0, creator = 0;
  ASSERT_TRUE(tessary::RecordedTypeCreator(path, &type, &creator));
  EXPECT_EQ(creator, 0x32465753u);
  EXPECT_EQ(tessary::CurrentLiveCounts().file_specs, 0);
}

TEST_F(PiecesTest, FeatureRowsAreOpenedByTheirFirstEntryAndEscaped) {
  const std::string path = dir_.File("r.htm");
  STOR_FileSpecH spec = testing::HostFileSpec(path);
  ExportReport report;
  // Without the string table the suffix and the "R.htm" ending are empty: the report is r.htm.
  ASSERT_EQ(report.Open(spec), 0);
  STOR_Dispose(spec);
  ASSERT_EQ(report.ResetUnsupportedTable(), 0);
  ASSERT_EQ(report.SetRowTime("0:00:00:00"), 0);
  ASSERT_EQ(report.EndRow(), 0);  // a frame without entries writes nothing
  ASSERT_EQ(report.SetRowTime("0:00:00:01"), 0);
  ASSERT_EQ(report.AddUnsupportedFeature("a<b"), 0);
  ASSERT_EQ(report.SetLayerName("Layer & 1"), 0);
  ASSERT_EQ(report.AddLayerUnsupportedFeature("x"), 0);
  ASSERT_EQ(report.EndRow(), 0);
  ASSERT_EQ(report.CloseUnsupportedTable(), 0);
  ASSERT_EQ(report.Close(), 0);
  ASSERT_EQ(report.CommitFiles(), 0);
  const std::string r = tessary::testing::ReadFile(path);
  // The texts of the string table are not registered in this process, so labels are empty.
  EXPECT_EQ(r,
            "\r\n\r\n<BR><BR>\r\n\r\n<TABLE CELLPADDING=3 BORDERCOLOR=\"#000000\"BORDER>\r\n<TR>"
            "<TH align=left BGCOLOR=\"#a0a0a0\"></TH><TH align=left BGCOLOR=\"#a0a0a0\"></TH></TR>"
            "\r\n<TR>\r\n<TH >0:00:00:01</TH>\r\n<TD>a&lt;b\r\n<BR></TR>\r\n</TABLE>");
}

TEST_F(PiecesTest, SwfExceptionsBecomeMessagesAndCodes) {
  const void* suite = nullptr;
  ASSERT_EQ(tessary::BasicSuite()->AcquireSuite(QXGP_UTILITY_SUITE, 3, &suite), 0);
  const auto* utility = static_cast<const QXGP_UtilitySuite3*>(suite);
  const struct {
    int32_t code;
    QXErr result;
    bool message;
  } cases[] = {{1, 4, true}, {3, 1, false}, {4, 1, false}, {5, 1, true}, {9, 1, true}};
  for (const auto& c : cases) {
    tessary::ClearMessages();
    EXPECT_EQ(ReportSwfException(14, utility, SwfException(c.code, nullptr, nullptr)), c.result) << c.code;
    EXPECT_EQ(tessary::Messages().size(), c.message ? 1u : 0u) << c.code;
  }
  tessary::BasicSuite()->ReleaseSuite(QXGP_UTILITY_SUITE, 3);
}

TEST_F(PiecesTest, TheAbortKeyStopsRendersOnlyWherePolled) {
  EXPECT_EQ(IsUserAbortKeyDown(), 0);
  EXPECT_EQ(RenderAbortCallback(nullptr, 0, nullptr), 0);
  tessary::RequestUserAbort();
  EXPECT_EQ(IsUserAbortKeyDown(), 517);
  EXPECT_EQ(RenderAbortCallback(nullptr, 0, nullptr), 517);
  EXPECT_EQ(RenderAbortCallback(nullptr, 1, nullptr), 0);
}

TEST_F(PiecesTest, TheJpegModuleReadsTheQualityHighByteFirst) {
  // No real quality has a high byte; 0x0102 shows which byte goes where.
  ASSERT_EQ(MakeJpegModuleKey(0x0102), 0);
  const auto* bytes = static_cast<const uint8_t*>(Q_HandleData(gJpegOutputOptions));
  EXPECT_EQ(bytes[36], 0x01);
  EXPECT_EQ(bytes[37], 0x02);
  EXPECT_EQ(bytes[35], 0x00);  // the template around the word stays
  EXPECT_EQ(bytes[41], 0x01);
  Q_FreeHandle(gJpegOutputOptions);
  gJpegOutputOptions = nullptr;
}

}  // namespace
}  // namespace pelagon
