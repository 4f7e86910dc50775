// Fonts and glyph subsets written to a caller's client stream: the font's own bytes, and the
// engine stand-in's download form, whose glyph lines are checked against FreeType's advances.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "fonts/classic/tl_download_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "fonts/client/tl_holders.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"
#include "tests/fonts/support/type1_font.h"

namespace {

// The tests stream whole fonts, glyph subsets, procsets and CMaps into memory and compare the
// result with complete expected text or file bytes. TestStream pairs the client's stream with a
// string, and StreamProc appends to it whatever the calls write. Stream() hands out the embedded
// client stream, while Header and GlyphLine build the expected download text from the same font
// opened in FreeType. Because output accumulates in one string, a test clears it before checking
// the next call by itself.
struct TestStream {
  TLClientStream base;
  std::string data;
  bool takesShort = false;
};

// The cast back to TestStream relies on base being its first member, so both share one address.
// Operation 1 is the write; word carries the byte count in and the count taken out.
int32_t StreamProc(TLClientStream* stream, int32_t operation, void* buffer, int64_t* word) {
  auto* s = reinterpret_cast<TestStream*>(stream);
  if (operation != 1) return -1;
  // Zero bytes taken with a successful return: only a caller that reads the count back can notice
  // the failed write.
  if (s->takesShort) {
    *word = 0;
    return 0;
  }
  // The count is left as it came in, which tells the caller that everything was taken.
  s->data.append(static_cast<const char*>(buffer), static_cast<size_t>(*word));
  return 0;
}

class ClassicDownload : public FontClientTest {
 protected:
  TLClientStream* Stream() { return &out_.base; }
  uint32_t Glyph(char c) { return FT_Get_Char_Index(ft_.face, c); }
  // FT_LOAD_NO_SCALE gives the advance in font units, which is then brought to thousandths of an
  // em and rounded: 1024 in a 2048-unit em gives 500. The load overwrites the face's single glyph
  // slot, so the advance is turned into text before the next call.
  std::string GlyphLine(char c) {
    FT_Load_Glyph(ft_.face, Glyph(c), FT_LOAD_NO_SCALE);
    return "G " + std::to_string(Glyph(c)) + " " +
           std::to_string(std::lround(1000.0 * ft_.face->glyph->advance.x /
                                      ft_.face->units_per_EM)) + "\n";
  }
  // The number here is the engine's format, which can differ from the one put into the options.
  std::string Header(int format) {
    return "%!TLStandInDownload 1 " + std::to_string(format) + " DejaVuSans\n";
  }
  PSDownloadOptions Options(int32_t format) {
    return PSDownloadOptions{1, format, {65536, 0, 0, 65536}, 0, 0};
  }
  TestStream out_{{&StreamProc}, {}};
  FreeTypeFace ft_;
};

TEST_F(ClassicDownload, AWholeFontIsItsOwnBytesWhenItsTechnologyAllows) {
  EXPECT_EQ(TLStreamFont(font_, 1, Stream()), 0);  // TrueType needs flag 2
  EXPECT_EQ(out_.data, "");
  EXPECT_EQ(TLStreamFont(font_, 2, Stream()), 1);
  std::ifstream file(DejaVuSansPath(), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(out_.data, bytes);
  // TrueType is not technology 4, so flag 2 does not help with this call.
  EXPECT_EQ(TLStreamFontOfTechnology4(font_, 2, Stream()), 0);
  out_.takesShort = true;  // "can't write" inside: a failure, not a success
  EXPECT_EQ(TLStreamFont(font_, 2, Stream()), 0);
}

// A PostScript Type 1 font is of technology 4: streamed whole by both calls, its own bytes.
TEST_F(ClassicDownload, ATechnology4FontIsStreamedWhole) {
  const Type1FontFile file;
  ASSERT_FALSE(file.Path().empty());
  MIVContainerHandle type1 = nullptr;
  ASSERT_EQ(TLStandInNewFontFromFile(file.Path().c_str(), 0, &type1), nullptr);
  // The starting -1 is no expected technology, so the 4 must come from the query.
  int32_t technology = -1;
  EXPECT_EQ(TLGetValue(type1, "fonttype", &technology, sizeof technology), 1);
  EXPECT_EQ(technology, 4);
  // Flag 0 is enough here, whereas the TrueType font was refused without flag 2.
  EXPECT_EQ(TLStreamFontOfTechnology4(type1, 0, Stream()), 1);
  EXPECT_EQ(out_.data, Type1FontText());
  out_.data.clear();
  EXPECT_EQ(TLStreamFont(type1, 0, Stream()), 1);  // any technology but 0, 1 and 2
  EXPECT_EQ(out_.data, Type1FontText());
  tl_client::TLRelease(type1);
}

TEST_F(ClassicDownload, EachFormatMapsToAnEngineFormatOrToDirectStreaming) {
  // Several requested formats share one engine format: 0 and 2 both give 0, and 5, 6 and 7 all
  // give 5. The values 8 and -1 lie just outside the accepted range.
  struct {
    int32_t format;
    int engineFormat;  // -1: no record
  } table[] = {{0, 0}, {1, 2}, {2, 0}, {3, 1}, {4, 4}, {5, 5}, {6, 5}, {7, 5}, {8, -1}, {-1, -1}};
  const uint32_t glyphs[2] = {Glyph('A'), Glyph('V')};
  for (const auto& row : table) {
    SCOPED_TRACE(row.format);
    out_.data.clear();
    const PSDownloadOptions options = Options(row.format);
    PSDownloadRecord* record = TLNewPSDownload(font_, &options, Stream());
    if (row.engineFormat < 0) {
      // A refused format yields no record, so there is nothing to download from or dispose of.
      EXPECT_EQ(record, nullptr);
      continue;
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(TLDownloadGlyphs(record, 2, glyphs, 0, nullptr, 0), 1);
    EXPECT_EQ(out_.data, Header(row.engineFormat) + GlyphLine('A') + GlyphLine('V') + "%%EOF\n");
    TLDisposePSDownload(record);
  }
  TLDisposePSDownload(nullptr);
  EXPECT_EQ(TLNewPSDownload(font_, nullptr, Stream()), nullptr);
}

TEST_F(ClassicDownload, AGeneratorSendsEachGlyphOnceUntilItsListIsCleared) {
  const PSDownloadOptions options = Options(0);
  PSDownloadRecord* record = TLNewPSDownload(font_, &options, Stream());
  ASSERT_NE(record, nullptr);
  // V is in both lists, so the second call has only W left to send, and the header is not repeated
  // either.
  const uint32_t first[2] = {Glyph('A'), Glyph('V')}, second[2] = {Glyph('V'), Glyph('W')};
  EXPECT_EQ(TLDownloadGlyphs(record, 2, first, 0, nullptr, 0), 1);
  out_.data.clear();
  EXPECT_EQ(TLDownloadGlyphs(record, 2, second, 0, nullptr, 0), 1);
  EXPECT_EQ(out_.data, GlyphLine('W') + "%%EOF\n");
  // A negative count sends no glyph array and a count of 1: nothing new.
  out_.data.clear();
  EXPECT_EQ(TLDownloadGlyphs(record, -1, first, 0, nullptr, 0), 1);
  EXPECT_EQ(out_.data, "");
  // Clearing forgets the header as well as the glyphs, so the next download starts with both
  // again.
  EXPECT_EQ(TLClearDownloadedGlyphs(record), 1);
  EXPECT_EQ(TLDownloadGlyphs(record, 1, first, 0, nullptr, 0), 1);
  EXPECT_EQ(out_.data, Header(0) + GlyphLine('A') + "%%EOF\n");
  TLDisposePSDownload(record);
  EXPECT_EQ(TLDownloadGlyphs(nullptr, 1, first, 0, nullptr, 0), 0);
  EXPECT_EQ(TLClearDownloadedGlyphs(nullptr), 0);
}

TEST_F(ClassicDownload, TheCodeVectorKeepsTheLowByteLaterCodesWinAndUnsetEntriesAreZero) {
  const PSDownloadOptions options = Options(0);
  PSDownloadRecord* record = TLNewPSDownload(font_, &options, Stream());
  ASSERT_NE(record, nullptr);
  const uint32_t glyphs[2] = {Glyph('A'), Glyph('V')};
  // Both codes have the low byte 0x41, which is 65, so A and V compete for one entry. V comes
  // later and takes it, giving the single line "E 65" with V's glyph id.
  const uint16_t codes[2] = {0x0141, 0x0241};
  EXPECT_EQ(TLDownloadGlyphs(record, 2, glyphs, 0, codes, 0), 1);
  EXPECT_EQ(out_.data, Header(0) + GlyphLine('A') + GlyphLine('V') + "E 65 " +
                           std::to_string(Glyph('V')) + "\n%%EOF\n");
  TLDisposePSDownload(record);
}

TEST_F(ClassicDownload, APdfRecordStreamsNothingForNoGlyphs) {
  const PSDownloadOptions options = Options(6);
  PSDownloadRecord* record = TLNewPSDownload(font_, &options, Stream());
  ASSERT_NE(record, nullptr);
  const uint32_t glyphs[1] = {Glyph('A')};
  // The glyph array is valid but the count is 0: the call reports 0 and writes not even a header.
  EXPECT_EQ(TLDownloadGlyphs(record, 0, glyphs, 0, nullptr, 0), 0);
  EXPECT_EQ(out_.data, "");
  EXPECT_EQ(TLClearDownloadedGlyphs(record), 1);
  TLDisposePSDownload(record);
}

TEST_F(ClassicDownload, ResourceSetsByTheirExactNamesAndCMapsThatExist) {
  EXPECT_EQ(TLStreamProcSet("t42Header", 1, 7, Stream()), 1);
  // The two numbers come out in the opposite order to the arguments: 1, 7 is written as "7 1".
  EXPECT_EQ(out_.data, "%%BeginResource: procset TLStandIn-2 7 1\n%%EndResource\n");
  out_.data.clear();
  // Names are matched with case, so a capital T is enough to be refused.
  EXPECT_EQ(TLStreamProcSet("T42Header", 1, 7, Stream()), 0);
  EXPECT_EQ(TLStreamProcSet(nullptr, 1, 7, Stream()), 0);
  EXPECT_EQ(out_.data, "");
  EXPECT_EQ(TLStreamCMap("Identity-V", Stream()), 1);
  EXPECT_EQ(out_.data, "%!TLStandInCMap 1\n/CMapName /Identity-V def /WMode 1 def\n"
                       "%%EOF\n");
  out_.data.clear();
  EXPECT_EQ(TLStreamCMap("No-Such-CMap", Stream()), 0);  // not found is not streamed
  EXPECT_EQ(out_.data, "");
}

}  // namespace
