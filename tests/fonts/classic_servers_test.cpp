// The font servers: reference counting, the slot of every operation, the placeholder answers,
// float and 16.16 conversions, missing arrays and outputs, and that no exception leaves an
// operation.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fonts/classic/text_runs.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "fonts/classic/tl_instance_calls.h"
#include "fonts/classic/tl_servers.h"
#include "fonts/client/tl_holders.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

// The vtable slot of a virtual member function (the Itanium C++ ABI stores 1 + its byte offset).
template <typename M>
int32_t SlotOf(M member) {
  // Under this ABI a member pointer is two words, a function word and an adjustment of this. A
  // build where the layout has another size stops here instead of reading a wrong slot.
  static_assert(sizeof(M) == 2 * sizeof(uintptr_t));
  uintptr_t words[2];
  // A member pointer can't be cast to an integer, so its bytes are copied out.
  std::memcpy(words, &member, sizeof words);
  // With 8-byte pointers, slot 22 is stored as 1 + 22 * 8 = 177, and (177 - 1) / 8 gives 22 again.
  // A non-virtual member would hold a code address here, so the result has a meaning for virtual
  // members only.
  return static_cast<int32_t>((words[0] - 1) / sizeof(void*));
}

// Converts 16.16 to float: 98304 becomes 1.5. The division is done in double and rounded once to
// float, so values with more than 24 significant bits lose their lowest ones.
float F(int32_t fixed) { return static_cast<float>(fixed / 65536.0); }
// Puts the bits of a float into an integer word without converting its value, so 1.0f becomes
// 0x3F800000. The glyph records declare x and y as integers, but the server takes floats in them.
int32_t W(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}
// The reverse of W: reads a record's integer word as the float whose bits it holds. Applied to a
// word that is still in 16.16 it gives a meaningless number, so the tests use it after successful
// server calls.
float AsFloat(int32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

class ClassicServers : public FontClientTest {
 protected:
  // A failed ASSERT here skips the test body, but googletest still runs TearDown, which therefore
  // has to cope with a server that was never made.
  void SetUp() override {
    FontClientTest::SetUp();
    set_ = TLNewFontSet();
    ASSERT_NE(set_, nullptr);
    server_ = NewTLServer(set_, nullptr, nullptr);
    ASSERT_NE(server_, nullptr);
  }
  void TearDown() override {
    if (server_) {
      // The fixture holds the one reference from NewTLServer, so a test that adds references must
      // drop them again or this count isn't 0. The server goes before the font set it was made
      // with.
      EXPECT_EQ(server_->Release(), 0u);
    }
    TLDisposeFontSet(set_);
    FontClientTest::TearDown();
  }
  // Takes a plain char, so it is meant for ASCII letters; a character outside that range could
  // arrive negative.
  uint32_t Glyph(char c) { return FT_Get_Char_Index(ft_.face, c); }
  MIVContainerHandle set_ = nullptr;
  TLServer* server_ = nullptr;
  FreeTypeFace ft_;
};

TEST_F(ClassicServers, ReferenceCountsAndNoInterfaceIsEverHandedOut) {
  // Starts as a non-null value, its own address, so the check below proves that the refusal clears
  // the pointer.
  void* out = &out;
  EXPECT_EQ(server_->QueryInterface("anything", &out), kZebNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(server_->AddRef(), 2u);
  EXPECT_EQ(server_->Release(), 1u);
  // Taken just before the UI server is created, so that the difference of one block is that object
  // alone and its last Release must bring the number back.
  const int32_t blocks = MIVBrokerTestLiveBlocks();
  TLUIServer* ui = NewTLUIServer(set_);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks + 1);  // in broker memory
  EXPECT_EQ(ui->QueryInterface(nullptr, &out), kZebNoInterface);
  EXPECT_EQ(ui->AddRef(), 2u);
  EXPECT_EQ(ui->Release(), 1u);
  EXPECT_EQ(ui->Release(), 0u);
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
  // Armed before each of the two creators, so that each meets a failed block allocation and has to
  // answer with null instead of throwing.
  MIVBrokerTestFailBlockAllocations(1);
  EXPECT_EQ(NewTLServer(set_, nullptr, nullptr), nullptr);
  MIVBrokerTestFailBlockAllocations(1);
  EXPECT_EQ(NewTLUIServer(set_), nullptr);
  MIVBrokerTestClearFailures();
}

// Every operation of the font server at its slot, called with nothing to work on: the
// placeholders' answers, and the classic calls' answers for no input. The engine refuses every
// font-set call meanwhile, so an operation without a barrier would throw.
TEST_F(ClassicServers, EveryOperationSitsAtItsSlotAndAnswersWithoutThrowing) {
  TLServer* s = server_;
  // One row per slot: the slot read from the member pointer, the slot the interface promises, and
  // a call whose answer is squeezed into an integer. Void operations return a constant 0, handles
  // become a null test, and some error codes become a mere non-zero test.
  struct Row {
    int32_t slot, expectedSlot;
    std::function<int64_t()> call;
    int64_t expected;
  };
  const char* key = "nosuchkey";
  // Some rows fold an output into the answer. The alternates row computes code * 100 + out, so
  // 1100 means code 11 with the count cleared from 9 to 0. The metrics row seeds x with 5 and
  // expects 0, while the code page row expects its 7 untouched.
  const std::vector<Row> rows = {
      {SlotOf(&TLServer::QueryInterface), 0, [&] { return int64_t(s->QueryInterface(nullptr, nullptr)); }, 0x80000004},
      {SlotOf(&TLServer::AddRef), 1, [&] { s->AddRef(); return int64_t(s->Release()); }, 1},
      {SlotOf(&TLServer::GetReserved), 3, [&] { return int64_t(s->GetReserved()); }, 0},
      {SlotOf(&TLServer::SetFontValue), 4, [&] { return int64_t(s->SetFontValue(nullptr, key, 1)); }, 0},
      {SlotOf(&TLServer::UndefineFontValue), 5, [&] { s->UndefineFontValue(nullptr, key); return int64_t(0); }, 0},
      {SlotOf(&TLServer::Unused6), 6, [&] { return int64_t(s->Unused6(1, 2, 3)); }, 0},
      {SlotOf(&TLServer::IsFontValueDefined), 7, [&] { return int64_t(s->IsFontValueDefined(nullptr, key)); }, 0},
      {SlotOf(&TLServer::GetValueSize), 8, [&] { return int64_t(s->GetValueSize(nullptr, key)); }, int64_t(sizeof(uintptr_t))},
      {SlotOf(&TLServer::GetValue), 9, [&] { return int64_t(s->GetValue(nullptr, key, nullptr, 0)); }, 0},
      {SlotOf(&TLServer::FindFont), 10, [&] { return int64_t(s->FindFont(nullptr, 0) != nullptr); }, 0},
      {SlotOf(&TLServer::FindFontSimple), 11, [&] { return int64_t(s->FindFontSimple(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) != nullptr); }, 0},
      {SlotOf(&TLServer::NewFontFromValues), 12, [&] { return int64_t(s->NewFontFromValues(nullptr, nullptr, nullptr) != nullptr); }, 0},
      {SlotOf(&TLServer::GetPreDefEncoding), 13, [&] { return int64_t(s->GetPreDefEncoding(77) != nullptr); }, 0},
      {SlotOf(&TLServer::NewEncoding), 14, [&] { TLEncodingRecord* r = s->NewEncoding(); s->DisposeEncoding(r); return int64_t(r != nullptr); }, 1},
      {SlotOf(&TLServer::DisposeEncoding), 15, [&] { s->DisposeEncoding(nullptr); return int64_t(0); }, 0},
      {SlotOf(&TLServer::SetEncodingInstance), 16, [&] { s->SetEncodingInstance(nullptr, 0, 0, 0); return int64_t(0); }, 0},
      {SlotOf(&TLServer::SetEncodingFromcmap), 17, [&] { s->SetEncodingFromcmap(nullptr, 0, 0, 0, 0); return int64_t(0); }, 0},
      {SlotOf(&TLServer::SetEncodingFromCMap), 18, [&] { s->SetEncodingFromCMap(nullptr, nullptr, 0); return int64_t(0); }, 0},
      {SlotOf(&TLServer::NewTranslator), 19, [&] { MIVContainerHandle t = s->NewTranslator(nullptr, nullptr); s->DisposeTranslator(t); return int64_t(0); }, 0},
      {SlotOf(&TLServer::DisposeTranslator), 20, [&] { s->DisposeTranslator(nullptr); return int64_t(0); }, 0},
      {SlotOf(&TLServer::TranslateEncoding), 21, [&] { return int64_t(s->TranslateEncoding(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0) != 0); }, 1},
      {SlotOf(&TLServer::GetGlyphIDs), 22, [&] { return int64_t(s->GetGlyphIDs(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr) != 0); }, 1},
      {SlotOf(&TLServer::GetGlyphLocations), 23, [&] { return int64_t(s->GetGlyphLocations(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0) != 0); }, 1},
      {SlotOf(&TLServer::Unused24), 24, [&] { return int64_t(s->Unused24(0, 0, 0, 0, 0, 0, 0, 0, 0, 0)); }, 13},
      {SlotOf(&TLServer::Unused25), 25, [&] { s->Unused25(0); return int64_t(0); }, 0},
      {SlotOf(&TLServer::CreateFontInstance), 26, [&] { return int64_t(s->CreateFontInstance(nullptr, nullptr, nullptr, nullptr, 0) != nullptr); }, 0},
      {SlotOf(&TLServer::DisposeFontInstance), 27, [&] { s->DisposeFontInstance(nullptr); return int64_t(0); }, 0},
      {SlotOf(&TLServer::GetInstanceGlyphID), 28, [&] { int32_t out = 0; s->GetInstanceGlyphID(nullptr, 0, 65, &out); return int64_t(out); }, 65},
      {SlotOf(&TLServer::GetGlyphMetrics), 29, [&] { float x = 5; s->GetGlyphMetrics(nullptr, 0, &x, nullptr, nullptr, nullptr, nullptr); return int64_t(x); }, 0},
      {SlotOf(&TLServer::HasKerning), 30, [&] { return int64_t(s->HasKerning(nullptr)); }, 0},
      {SlotOf(&TLServer::GetKernPair), 31, [&] { return int64_t(s->GetKernPair(nullptr, nullptr, 2, nullptr, nullptr)); }, 0},
      {SlotOf(&TLServer::NewOutlineIterSimple), 32, [&] { return int64_t(s->NewOutlineIterSimple(nullptr, nullptr, nullptr, nullptr, 0, 0) != nullptr); }, 0},
      {SlotOf(&TLServer::FreeOutlineIter), 33, [&] { s->FreeOutlineIter(nullptr); return int64_t(0); }, 0},
      {SlotOf(&TLServer::OutlineIterNext), 34, [&] { float p[6]; return int64_t(s->OutlineIterNext(nullptr, p)); }, kTLOutlineDone},
      {SlotOf(&TLServer::Unused35), 35, [&] { return int64_t(s->Unused35(1, 2, 3)); }, 0},
      {SlotOf(&TLServer::GetFontStatus), 36, [&] { return int64_t(s->GetFontStatus(nullptr)); }, 0x7fffffff},
      {SlotOf(&TLServer::GetShadowFont), 37, [&] { return int64_t(s->GetShadowFont(nullptr) != nullptr); }, 0},
      {SlotOf(&TLServer::Unused38), 38, [&] { return int64_t(s->Unused38()); }, 0},
      {SlotOf(&TLServer::FindFontInNewSet), 39, [&] { return int64_t(s->FindFontInNewSet(nullptr) != nullptr); }, 0},
      {SlotOf(&TLServer::Unused40), 40, [&] { s->Unused40(1, 2); return int64_t(0); }, 0},
      {SlotOf(&TLServer::Unused41), 41, [&] { return int64_t(s->Unused41(1)); }, 0},
      {SlotOf(&TLServer::Unused42), 42, [&] { s->Unused42(1, 2); return int64_t(0); }, 0},
      {SlotOf(&TLServer::Unused43), 43, [&] { return int64_t(s->Unused43(1)); }, 0},
      {SlotOf(&TLServer::AddTempFontFromStream), 44, [&] { return int64_t(s->AddTempFontFromStream(nullptr, 0) != nullptr); }, 0},
      {SlotOf(&TLServer::AddTempFontFromStreamWithBase), 45, [&] { return int64_t(s->AddTempFontFromStreamWithBase(nullptr, nullptr, 0) != nullptr); }, 0},
      {SlotOf(&TLServer::IsCMapAvailable), 46, [&] { return int64_t(s->IsCMapAvailable("No-Such-CMap")); }, 0},
      {SlotOf(&TLServer::StreamFont), 47, [&] { return int64_t(s->StreamFont(nullptr, 2, nullptr)); }, 0},
      {SlotOf(&TLServer::StreamCMap), 48, [&] { return int64_t(s->StreamCMap("No-Such-CMap", nullptr)); }, 0},
      {SlotOf(&TLServer::Unused49), 49, [&] { return int64_t(s->Unused49(1, 2)); }, 0},
      {SlotOf(&TLServer::NewCompositeFontFromNames), 50, [&] { return int64_t(s->NewCompositeFontFromNames(nullptr, nullptr, nullptr, nullptr, 17) != nullptr); }, 0},
      {SlotOf(&TLServer::Unused51), 51, [&] { return int64_t(s->Unused51(1, 2, 3)); }, 0},
      {SlotOf(&TLServer::OTFeature), 52, [&] { return int64_t(s->OTFeature(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)); }, 4},
      {SlotOf(&TLServer::OTAvailableFeatures), 53, [&] { return int64_t(s->OTAvailableFeatures(nullptr, 1, nullptr, nullptr) != 0); }, 1},
      {SlotOf(&TLServer::OTNumberOfAlternates), 54, [&] { int32_t n = 2, out = 9; return int64_t(s->OTNumberOfAlternates(nullptr, nullptr, &n, &out, 0)) * 100 + out; }, 1100},
      {SlotOf(&TLServer::FindScript), 55, [&] { s->FindScript(nullptr, 0, nullptr, nullptr); return int64_t(0); }, 0},
      {SlotOf(&TLServer::Unused56), 56, [&] { s->Unused56(1, 2, 3, 4); return int64_t(0); }, 0},
      {SlotOf(&TLServer::QueryEngine), 57, [&] { return int64_t(s->QueryEngine()); }, 0},
      {SlotOf(&TLServer::SetEncodingCodePage), 58, [&] { s->SetEncodingCodePage(nullptr, 1252); return int64_t(0); }, 0},
      {SlotOf(&TLServer::StreamProcSet), 59, [&] { return int64_t(s->StreamProcSet("T42Header", 1, 0, nullptr)); }, 0},
      {SlotOf(&TLServer::NewPSDownload), 60, [&] { return int64_t(s->NewPSDownload(nullptr, nullptr, nullptr) != nullptr); }, 0},
      {SlotOf(&TLServer::DownloadGlyphs), 61, [&] { return int64_t(s->DownloadGlyphs(nullptr, 1, nullptr, 0, nullptr, 0)); }, 0},
      {SlotOf(&TLServer::ClearDownloadedGlyphs), 62, [&] { return int64_t(s->ClearDownloadedGlyphs(nullptr)); }, 0},
      {SlotOf(&TLServer::DisposePSDownload), 63, [&] { s->DisposePSDownload(nullptr); return int64_t(0); }, 0},
      {SlotOf(&TLServer::GetPSNameFromMenuName), 64, [&] { return int64_t(s->GetPSNameFromMenuName(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0) != 0); }, 1},
      {SlotOf(&TLServer::TranslateGlyphID), 65, [&] { return int64_t(s->TranslateGlyphID(nullptr, 0, nullptr, nullptr, 0) != 0); }, 1},
      {SlotOf(&TLServer::AddCurrentDirectory), 66, [&] { s->AddCurrentDirectory(0, 0); return int64_t(0); }, 0},
      {SlotOf(&TLServer::SetTagList), 67, [&] { return int64_t(s->SetTagList(nullptr) != nullptr); }, 0},
      {SlotOf(&TLServer::GetTagList), 68, [&] { return int64_t(s->GetTagList() != nullptr); }, 0},
      {SlotOf(&TLServer::GetPlatformMenuName), 69, [&] { return int64_t(s->GetPlatformMenuName(nullptr, nullptr, nullptr, 0, 0, 0) != 0); }, 1},
      {SlotOf(&TLServer::GetEncodingGlyphNameInfo), 70, [&] { s->GetEncodingGlyphNameInfo(nullptr, nullptr, nullptr, nullptr, 0); return int64_t(0); }, 0},
      {SlotOf(&TLServer::GetEncodingSFNTIDs), 71, [&] { s->GetEncodingSFNTIDs(nullptr, nullptr, nullptr, nullptr, nullptr); return int64_t(0); }, 0},
      {SlotOf(&TLServer::GetEncodingCodePage), 72, [&] { int32_t cp = 7; s->GetEncodingCodePage(nullptr, &cp); return int64_t(cp); }, 7},
      {SlotOf(&TLServer::GetEncodingCMapInfo), 73, [&] { s->GetEncodingCMapInfo(nullptr, nullptr, nullptr, 0); return int64_t(0); }, 0},
      {SlotOf(&TLServer::NewCreateOutlineIter), 74, [&] { TLOutlineIter* it = nullptr; s->NewCreateOutlineIter(nullptr, &it, nullptr, nullptr, nullptr, nullptr, 0); return int64_t(it != nullptr); }, 0},
      {SlotOf(&TLServer::ReplaceFontWithCopy), 75, [&] { return int64_t(s->ReplaceFontWithCopy(nullptr, nullptr) != nullptr); }, 0},
      {SlotOf(&TLServer::AddFontCopy), 76, [&] { return int64_t(s->AddFontCopy(nullptr) != nullptr); }, 0},
      {SlotOf(&TLServer::OTGlyphAccess), 77, [&] { return int64_t(s->OTGlyphAccess(nullptr, nullptr, 0, nullptr)); }, 11},
      {SlotOf(&TLServer::AddFont), 78, [&] { s->AddFont(font_); return int64_t(0); }, 0},
      {SlotOf(&TLServer::RemoveFont), 79, [&] { s->RemoveFont(font_); return int64_t(0); }, 0},
  };
  // Release has no row because calling it would drop the fixture's single reference and destroy
  // the server under the remaining rows. Slots 0 to 79 without slot 2 make the 79 rows counted
  // next.
  EXPECT_EQ(SlotOf(&TLServer::Release), 2);
  EXPECT_EQ(rows.size(), 79u);  // every slot but Release, which the fixture calls
  // The rows for slots 78 and 79 pass the fixture's real font instead of null, so there is
  // something to add and remove and the refusals armed here can be met.
  MIVBrokerTestFailProc("TLFontSetAddFontProc", "refused", "TL", 3);
  MIVBrokerTestFailProc("TLFontSetRemoveFontProc", "refused", "TL", 3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expectedSlot);
    EXPECT_EQ(row.slot, row.expectedSlot);
    // An exception would leave the assignment undone. No row expects -1, so such a row fails on
    // its value as well as on the throw.
    int64_t got = -1;
    EXPECT_NO_THROW(got = row.call());
    EXPECT_EQ(got, row.expected);
  }
  MIVBrokerTestClearFailures();

  // For the UI server the slots are compared without calling anything. A reordered or inserted
  // virtual method shifts the numbers after it and shows up here.
  const std::vector<std::pair<int32_t, int32_t>> ui = {
      {SlotOf(&TLUIServer::QueryInterface), 0},      {SlotOf(&TLUIServer::Release), 2},
      {SlotOf(&TLUIServer::GetNumFamilies), 3},      {SlotOf(&TLUIServer::GetNthFamilyName), 4},
      {SlotOf(&TLUIServer::GetFamilyIndex), 5},      {SlotOf(&TLUIServer::GetNumFontsInFamily), 6},
      {SlotOf(&TLUIServer::GetNthFontInFamily), 7},  {SlotOf(&TLUIServer::SyncFontSet), 8}};
  for (const auto& [slot, expected] : ui) EXPECT_EQ(slot, expected);
}

TEST_F(ClassicServers, InstancesMetricsAndKerningTakeAndGiveFloats) {
  const float doubled[4] = {2, 0, 0, 2};
  MIVContainerHandle instance = server_->CreateFontInstance(font_, doubled, nullptr, nullptr, 0);
  ASSERT_NE(instance, nullptr);
  // The same doubling matrix as above in 16.16, where 131072 is 2.0. The instance made from it by
  // the classic call supplies the reference values for the server's floats.
  const int32_t fixed[4] = {131072, 0, 0, 131072};
  MIVContainerHandle reference = TLCreateFontInstance(font_, fixed, nullptr, nullptr, 0);
  int32_t ax = 0, box[4];
  TLGetGlyphMetrics(reference, Glyph('A'), &ax, nullptr, box, nullptr, nullptr);
  // The y advance starts at 9, so the 0 expected for a horizontal instance must really have been
  // written.
  float fx = 0, fy = 9, fbox[4];
  server_->GetGlyphMetrics(instance, Glyph('A'), &fx, &fy, fbox, nullptr, nullptr);
  EXPECT_EQ(fx, F(ax));
  EXPECT_EQ(fy, 0.0f);
  // Exact float equality holds because both sides come from the same 16.16 integers through one
  // conversion; a server that computed its floats another way could differ in the last bit.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fbox[i], F(box[i]));
  const uint32_t pair[2] = {Glyph('A'), Glyph('V')};
  int32_t kx = 0, ky = 0;
  ASSERT_EQ(TLGetKernPair(reference, pair, 2, &kx, &ky), 1);
  float x = 0, y = 7;
  EXPECT_EQ(server_->GetKernPair(instance, pair, 9, &x, &y), 1);  // at most 5 go on
  EXPECT_EQ(x, F(kx));
  EXPECT_EQ(y, F(ky));
  TLDisposeFontInstance(reference);
  server_->DisposeFontInstance(instance);

  // A font with more axes than a vector of four is refused where floats are converted.
  const float design[4] = {1, 0, 0, 0};
  // The override makes the font report five axes. A four-entry float vector can't cover them, so
  // both the instance call and the location call have to refuse before any coordinates are used.
  TLStandInTestOverrideDesignAxes(5);
  EXPECT_EQ(server_->CreateFontInstance(font_, nullptr, design, nullptr, 0), nullptr);
  TLGlyphRecord records[1] = {{0, 0, Glyph('A'), 0}};
  float pen[2] = {0, 0};
  EXPECT_EQ(server_->GetGlyphLocations(font_, records, 1, nullptr, design, pen, 0), kTLErrOther);
  TLStandInTestOverrideDesignAxes(-1);
}

TEST_F(ClassicServers, GlyphLocationsComeBackAsFloatsOnlyOnSuccess) {
  TLGlyphRecord records[2] = {{0, 0, Glyph('A'), 0}, {0, 0, Glyph('V'), 0}};
  float pen[2] = {1.5f, 2.0f};
  EXPECT_EQ(server_->GetGlyphLocations(font_, records, 2, nullptr, nullptr, pen, 0), 0);
  TLGlyphRecord fixed[2] = {{0, 0, Glyph('A'), 0}, {0, 0, Glyph('V'), 0}};
  // The same pen as the float one: 1.5 * 65536 = 98304 and 2.0 * 65536 = 131072.
  int32_t fixedPen[2] = {98304, 131072};
  ASSERT_EQ(TLGetGlyphLocations(font_, fixed, 2, nullptr, nullptr, fixedPen, 0), 0);
  EXPECT_EQ(AsFloat(records[0].x), 1.5f);
  // The first record lands on the starting pen, and the second is moved on by the advance of the
  // first. Comparing it with the classic result checks the conversion without repeating the layout
  // arithmetic.
  EXPECT_EQ(AsFloat(records[1].x), F(fixed[1].x));
  EXPECT_EQ(AsFloat(records[1].y), 2.0f);
  EXPECT_EQ(pen[0], F(fixedPen[0]));
  MIVBrokerTestFailProc("TLFontInstanceGetWidthProc", "no width", "TL", 1);
  // The record starts at x 0, yet the check below finds 98304, the pen's 1.5 in 16.16. Its
  // position is thus stored before the width is known to fail, and the step back to floats is
  // skipped.
  TLGlyphRecord failing[1] = {{0, 0, Glyph('A'), 0}};
  // The caller's pen is compared after the failure to show that it is written back only when the
  // call succeeds.
  float before[2] = {1.5f, 2.0f};
  EXPECT_EQ(server_->GetGlyphLocations(font_, failing, 1, nullptr, nullptr, before, 0), 7);
  EXPECT_EQ(failing[0].x, 98304);  // left in 16.16
  EXPECT_EQ(before[0], 1.5f);
}

TEST_F(ClassicServers, OutlinePointsAndValuesComeBackAsFloats) {
  // The position is passed as float bits, as the server expects. The record array is both input
  // and output, because the server converts it in place for the classic call and then restores it.
  TLGlyphRecord records[1] = {{W(0.5f), W(0.0f), Glyph('A'), 0}};
  TLOutlineIter* iter = server_->NewOutlineIterSimple(font_, nullptr, nullptr, records, 1, 0);
  ASSERT_NE(iter, nullptr);
  EXPECT_EQ(AsFloat(records[0].x), 0.5f);  // floats again after the call
  // The classic call takes 16.16 directly, so the x of 0.5 is written as 32768 here.
  const TLGlyphRecord fixedRecords[1] = {{32768, 0, Glyph('A'), 0}};
  TLOutlineIter* reference = TLNewOutlineIterSimple(font_, nullptr, nullptr, fixedRecords, 1, 0);
  ASSERT_NE(reference, nullptr);
  // The two iterators advance in lockstep and must report the same kind of step. The ASSERT stops
  // the test at the first difference, so the loop can't run on with one iterator ahead of the
  // other.
  for (;;) {
    // The differing seeds cover the coordinates that a step doesn't use: where the classic call
    // leaves q at 0, the server still has to replace the 9 with 0.
    float p[6] = {9, 9, 9, 9, 9, 9};
    int32_t q[6] = {0, 0, 0, 0, 0, 0};
    const int8_t step = server_->OutlineIterNext(iter, p);
    ASSERT_EQ(TLOutlineIterNext(reference, &q[0], &q[1], &q[2], &q[3], &q[4], &q[5]), step);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p[i], F(q[i]));
    // The break comes after the comparison, so the six values of the final step are checked too.
    if (step == kTLOutlineDone) break;
  }
  server_->FreeOutlineIter(iter);
  TLFreeOutlineIter(reference);

  int32_t bbox[4] = {};
  ASSERT_NE(TLGetValue(font_, "fontbbox", bbox, sizeof bbox), 0);
  // Whether GetValue converts depends on the key: the font box comes back as floats, while the em
  // box further down stays in integers. Both answers are compared with the classic call's for the
  // same key.
  float fbbox[4] = {};
  ASSERT_NE(server_->GetValue(font_, "fontbbox", fbbox, sizeof fbbox), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fbbox[i], F(bbox[i]));
  int32_t embox[4] = {}, serverEmbox[4] = {};
  ASSERT_NE(TLGetValue(font_, "embox", embox, sizeof embox), 0);
  ASSERT_NE(server_->GetValue(font_, "embox", serverEmbox, sizeof serverEmbox), 0);
  EXPECT_EQ(std::memcmp(embox, serverEmbox, sizeof embox), 0);  // left in 16.16
}

TEST_F(ClassicServers, FeaturesTakeRecordsInFloatsAndGiveThemBack) {
  MIVContainerHandle instance = server_->CreateFontInstance(font_, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(instance, nullptr);
  TLGlyphRecord records[2] = {{W(1.0f), W(2.0f), Glyph('A'), 0}, {0, 0, Glyph('V'), 0}};
  const uint32_t kern = 0x6B65726E;
  int32_t end[2] = {0, 0};
  // The first word packs two fields, the low 16 bits and the feature kind shifted above them. The
  // script tag travels as the address of a string literal in an integer field, so the pointer
  // stays valid for the whole call.
  TLFeatureRequest request{2u | (kTLFeaturePosition << 16), 0, 1, &kern, nullptr, end, nullptr,
                           0, reinterpret_cast<uintptr_t>("dflt"), 0};
  uint32_t count = 2, capacity = 2;
  const float design[1] = {0};
  EXPECT_EQ(server_->OTFeature(instance, records, &count, &capacity, design, &request), 0);
  // The first record begins at (1.0, 2.0) and no glyph before it can push it, so it must return
  // unchanged and as floats.
  EXPECT_EQ(AsFloat(records[0].x), 1.0f);
  EXPECT_EQ(AsFloat(records[0].y), 2.0f);
  // The second record starts at x 0. A result above 1.0 shows that it was placed after the first
  // glyph and converted back to a float.
  EXPECT_GT(AsFloat(records[1].x), 1.0f);
  server_->DisposeFontInstance(instance);
}

// The design coordinates FreeType reads for the named instance of the font file at path whose
// PostScript name (or style, for a name with a space) is name; empty when there is none.
std::vector<float> InstanceCoordinates(const std::string& path, const std::string& name) {
  std::vector<float> out;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_MM_Var* var = nullptr;
  if (FT_Init_FreeType(&library) != 0) return out;
  // The order matters: the variation data is asked for only once the face is open. For a font
  // without variations the second call fails, the block is skipped and the result stays empty.
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0 && FT_Get_MM_Var(face, &var) == 0) {
    const bool byStyle = name.find(' ') != std::string::npos;
    // The loop ends as soon as coordinates have been collected, so the first matching instance
    // wins.
    for (FT_UInt i = 0; i < var->num_namedstyles && out.empty(); ++i) {
      FT_Face instance = nullptr;
      // FreeType takes the named instance in the upper 16 bits of the face index, counted from 1,
      // because 0 means the plain face. Instance i = 0 is therefore opened with index 65536. If
      // opening fails there is no face to close before the next round.
      if (FT_New_Face(library, path.c_str(), static_cast<FT_Long>(i + 1) << 16, &instance) != 0)
        continue;
      const char* ps = FT_Get_Postscript_Name(instance);
      // A name with a space is compared with family and style joined by a space, any other with
      // the PostScript name. A missing PostScript name becomes an empty string, since std::string
      // can't be built from null.
      const std::string own = byStyle ? std::string(instance->family_name) + " " +
                                            instance->style_name
                                      : (ps ? ps : "");
      std::vector<FT_Fixed> c(var->num_axis);
      if (own == name && FT_Get_Var_Design_Coordinates(instance, var->num_axis, c.data()) == 0)
        for (FT_Fixed v : c) out.push_back(static_cast<float>(v / 65536.0));
      // Closed on every round that opened it, whether or not the name matched.
      FT_Done_Face(instance);
    }
    // The variation data was allocated through the library, so it has to be freed while the
    // library still exists.
    FT_Done_MM_Var(library, var);
  }
  // The face can be open even though its variation data couldn't be read, so it is closed outside
  // the block above.
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out;
}

// A named instance of the installed variable font Inter found by name through the server: the
// design vector comes back as floats for the axis count the search returned, the rest of the
// caller's vector untouched; a count outside 0 to 4 becomes 4 before the search.
TEST_F(ClassicServers, FindingAnInstanceByNameGivesItsDesignVectorAsFloats) {
  const struct {
    const char* name;
    uintptr_t kind;
    float weight;  // the instance's weight as its name says
  } instances[] = {{"Inter-Bold", 0, 700}, {"Inter Extra Light Italic", 1, 200},
                   {"inter-black", 3, 900}};
  for (const auto& row : instances) {
    SCOPED_TRACE(row.name);
    // The value -7 is far from any weight the rows ask for, so an entry that still holds it wasn't
    // written by the search.
    float vector[4] = {-7, -7, -7, -7};
    // A count of 9 lies outside 0 to 4 and is clamped to 4 before the search, which keeps the call
    // inside the four entries of the vector.
    int32_t count = 9;
    // The CMap pointer and the direction start with values the search must replace, so the null
    // and 0 expected below can't be leftovers.
    const char* cmap = "x";
    int32_t direction = 5;
    MIVContainerHandle font =
        server_->FindFontSimple(row.name, row.kind, &cmap, &direction, vector, &count, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(cmap, nullptr);
    EXPECT_EQ(direction, 0);
    const char* paths[2] = {};
    ASSERT_NE(TLGetValue(font, "fullpath", paths, sizeof paths), 0);
    // The helper compares names exactly, so the lower-case name of the kind 3 row has to be
    // replaced by the font's spelling before FreeType is asked for the coordinates.
    std::string name = row.name;
    if (row.kind == 3) name = "Inter-Black";  // the instance's own spelling
    const std::vector<float> expected = InstanceCoordinates(paths[0], name);
    ASSERT_FALSE(expected.empty()) << paths[0];
    int32_t axes = 0;
    ASSERT_EQ(TLGetValue(font, "numdesignaxes", &axes, sizeof axes), 1);
    ASSERT_EQ(count, axes);
    ASSERT_EQ(expected.size(), static_cast<size_t>(axes));
    // A fatal check, because the loops below index arrays of four entries by the axis count.
    ASSERT_LE(axes, 4);
    // Entries below the axis count must equal FreeType's coordinates, and those from it onward
    // must still hold the seed.
    for (int32_t a = 0; a < 4; ++a) EXPECT_EQ(vector[a], a < axes ? expected[a] : -7.0f) << a;
    EXPECT_EQ(vector[0], row.weight);  // Inter's first axis is its weight

    // The classic call hands the same vector out in 16.16.
    int32_t fixed[4] = {}, fixedCount = 0;
    // The same handle is expected, so a second search for the name finds the font already made for
    // the instance. In 16.16 a weight of 700 comes out as 45875200.
    EXPECT_EQ(TLFindFontSimple(set_, row.name, row.kind, nullptr, nullptr, fixed, &fixedCount),
              font);
    EXPECT_EQ(fixedCount, axes);
    for (int32_t a = 0; a < axes; ++a) EXPECT_EQ(fixed[a], static_cast<int32_t>(expected[a] * 65536)) << a;
  }

  // Fonts that are no instance, and no font: a count of 0 and the vector as it was. Without a
  // name nothing is looked up, so the clamped count is what comes back.
  const struct {
    const char* name;
    int32_t countIn, countOut;
    bool found;
  } others[] = {{"Inter", 3, 0, true},       {"DejaVuSans", 9, 0, true},
                {"NoSuchFont-Bold", 2, 0, false}, {nullptr, 9, 4, false},
                {nullptr, -1, 4, false},     {nullptr, 3, 3, false}};
  for (const auto& row : others) {
    SCOPED_TRACE(row.name ? row.name : "no name");
    float vector[4] = {-7, -7, -7, -7};
    int32_t count = row.countIn;
    // The CMap and direction outputs are passed as null here, so a caller that doesn't want them
    // can leave them out.
    EXPECT_EQ(server_->FindFontSimple(row.name, 0, nullptr, nullptr, vector, &count, 0) != nullptr,
              row.found);
    EXPECT_EQ(count, row.countOut);
    for (float v : vector) EXPECT_EQ(v, -7.0f);
  }
}

// Alternates of real glyphs of DejaVu Sans and Inter, counted by HarfBuzz over the lookups of
// the feature; the records go to 16.16 (truncated) and back in the caller's array.
TEST_F(ClassicServers, AlternatesOfARealGlyphAsHarfBuzzCountsThem) {
  char inter[1024] = {};
  ASSERT_EQ(TLStandInFindFontFile("Inter", "Regular", inter, sizeof inter), 1);
  // The last column says whether the feature offers the glyph any alternates. The row with false
  // makes sure that a count of 0 is tested too.
  const struct {
    std::string path;
    char32_t character;
    const char* feature;
    bool some;
  } rows[] = {{DejaVuSansPath(), U'I', "aalt", true},
              {inter, U'1', "aalt", true},
              {inter, U'a', "aalt", true},
              {inter, U'a', "liga", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path + " " + char(row.character) + " " + row.feature);
    hb_blob_t* blob = hb_blob_create_from_file(row.path.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    // The face keeps its own reference to the blob, so the local one can be given up at once.
    hb_blob_destroy(blob);
    hb_font_t* hbFont = hb_font_create(face);
    hb_codepoint_t glyph = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(hbFont, row.character, &glyph));
    const hb_tag_t tag = hb_tag_from_string(row.feature, 4);
    // A feature tag can occur several times in GSUB, for example once per script, with the same
    // lookups behind it. Collecting distinct lookups stops the alternates from being counted more
    // than once.
    std::vector<unsigned> lookups;
    hb_tag_t tags[256];
    // The count goes in as the capacity of the array and comes out as the number of tags written.
    // The tags are read from offset 0, so the position in the array is also the feature index used
    // below.
    unsigned count = 256;
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, &count, tags);
    for (unsigned f = 0; f < count; ++f) {
      if (tags[f] != tag) continue;
      unsigned some[64], n = 64;
      hb_ot_layout_feature_get_lookups(face, HB_OT_TAG_GSUB, f, 0, &n, some);
      for (unsigned k = 0; k < n; ++k)
        if (std::find(lookups.begin(), lookups.end(), some[k]) == lookups.end())
          lookups.push_back(some[k]);
    }
    int32_t expected = 0;
    // With no room given for results, HarfBuzz just returns how many alternates the lookup has for
    // the glyph. The sum over the distinct lookups is what the server must report.
    for (unsigned l : lookups)
      expected += static_cast<int32_t>(
          hb_ot_layout_lookup_get_glyph_alternates(face, l, glyph, 0, nullptr, nullptr));
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    // Checks the reference itself: without it, two zeros would agree for a row that is meant to
    // have alternates.
    EXPECT_EQ(expected > 0, row.some);

    MIVContainerHandle font = nullptr;
    // A null answer means success here, and the new font arrives through the last argument. This
    // test owns that reference and releases it at the end of the round.
    ASSERT_EQ(TLStandInNewFontFromFile(row.path.c_str(), 0, &font), nullptr);
    TLGlyphRecord records[1] = {{W(1.0f / 3), W(-2.5f / 65536), glyph, 0}};
    const int32_t one = 1;
    int32_t alternates = -1;
    EXPECT_EQ(server_->OTNumberOfAlternates(font, records, &one, &alternates, tag), 0);
    EXPECT_EQ(alternates, expected);
    // 1/3 is 21845.33 in 16.16 and -2.5 units -2.5: truncated to 21845 and -2.
    EXPECT_EQ(AsFloat(records[0].x), 0.3333282470703125f);
    EXPECT_EQ(AsFloat(records[0].y), -2.0f / 65536);
    EXPECT_EQ(records[0].glyphID, glyph);
    tl_client::TLRelease(font);
  }
}

// A composite of two installed faces made through the server: the float matrices reach the
// components as their 16.16 truncations, a null entry as the identity.
TEST_F(ClassicServers, ACompositeOfTwoFacesKeepsTheTruncatedMatrices) {
  const char* names[2] = {"DejaVuSans", "DejaVuSerif"};
  const float sheared[6] = {0.5f, 0.25f, -0.125f, 1.5f, 3.3f, -2.7f};
  const float* matrices[2] = {nullptr, sheared};
  // 3.3f is 3.29999995 and -2.7f -2.70000005: 216268.797 and -176947.203 in 16.16, truncated.
  const int32_t expected[2][6] = {{0x10000, 0, 0, 0x10000, 0, 0},
                                  {32768, 16384, -8192, 98304, 216268, -176947}};
  // The result of the sync call serves as the number of fonts in the set. The checks below use it
  // to see that a successful composite adds one font.
  const int32_t fonts = TLSyncFontSet(set_, 0, 0);
  MIVContainerHandle composite =
      server_->NewCompositeFontFromNames("Identity-H", names, matrices, nullptr, 2);
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), fonts + 1);
  // Two components with six words each, so the value must report a size of 48 bytes before it is
  // read.
  int32_t words[12] = {};
  ASSERT_EQ(TLGetValueSize(composite, "KOMMatrices"), sizeof words);
  ASSERT_NE(TLGetValue(composite, "KOMMatrices", words, sizeof words), 0);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(words[6 * i + k], expected[i][k]) << i << " " << k;
  MIVContainerHandle components[2] = {};
  ASSERT_NE(TLGetValue(composite, "KOMComponentDicts", components, sizeof components), 0);
  // The components must be the very handles that a search by name returns, in the order the names
  // were given, so the composite refers to the set's fonts and not to copies.
  EXPECT_EQ(components[0], TLFindFont(set_, "DejaVuSans", 0));
  EXPECT_EQ(components[1], TLFindFont(set_, "DejaVuSerif", 0));

  // Sixteen components are made; seventeen are refused before anything is looked up.
  std::vector<const char*> many(17, "DejaVuSans");
  std::vector<const float*> manyMatrices(17, sheared);
  MIVContainerHandle sixteen =
      server_->NewCompositeFontFromNames("Identity-V", many.data(), manyMatrices.data(), nullptr, 16);
  ASSERT_NE(sixteen, nullptr);
  int32_t count = 0;
  ASSERT_EQ(TLGetValue(sixteen, "NumKOMComponents", &count, sizeof count), 1);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(server_->NewCompositeFontFromNames("Identity-V", many.data(), manyMatrices.data(),
                                               nullptr, 17),
            nullptr);
  // Two more fonts than at the start: the first composite and the one with sixteen components. The
  // refused call added nothing.
  EXPECT_EQ(TLSyncFontSet(set_, 0, 0), fonts + 2);
}

TEST_F(ClassicServers, GlyphAccessRoundsRecordsHalfAwayFromZeroAndTheIteratorTruncates) {
  // The callback has no captures, so it converts to the plain function pointer the request holds.
  // It answers 0 whenever it is called.
  auto none = [](void*, uintptr_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                 uintptr_t) -> int32_t { return 0; };
  const uint32_t liga = 0x6C696761;
  MIVContainerHandle translator = TLNewTranslator(font_, nullptr);
  TLGlyphAccessRequest request{kTLAccessAllScripts, &liga, 1, translator, 0, nullptr, none,
                               nullptr};
  // One and a half and minus two and a half units of 16.16. Dividing by a power of two keeps both
  // exact in a float, so the checks see the rounding rule and no representation error.
  const float x = 1.5f / 65536, y = -2.5f / 65536;
  TLGlyphRecord records[1] = {{W(x), W(y), Glyph('A'), 0}};
  EXPECT_EQ(server_->OTGlyphAccess(font_, records, 0, &request), 0);  // no records: results only
  EXPECT_EQ(AsFloat(records[0].x), x);  // untouched without a count
  EXPECT_EQ(server_->OTGlyphAccess(font_, records, 1, &request), 0);
  // The 1.5 units go up to 2 and the -2.5 units down to -3; plain truncation would give 1 and -2.
  EXPECT_EQ(AsFloat(records[0].x), 2.0f / 65536);
  EXPECT_EQ(AsFloat(records[0].y), -3.0f / 65536);
  TLDisposeTranslator(translator);
  // A fresh record is needed because the access call has already rounded the first one in place.
  TLGlyphRecord truncated[1] = {{W(x), W(y), Glyph('A'), 0}};
  TLOutlineIter* iter = nullptr;
  const int32_t one = 1;
  EXPECT_EQ(server_->NewCreateOutlineIter(font_, &iter, nullptr, nullptr, truncated, &one, 0), 0);
  ASSERT_NE(iter, nullptr);
  // The records are the caller's array, so they can still be read after the iterator is gone.
  server_->FreeOutlineIter(iter);
  EXPECT_EQ(AsFloat(truncated[0].x), 1.0f / 65536);
  EXPECT_EQ(AsFloat(truncated[0].y), -2.0f / 65536);
}

TEST_F(ClassicServers, TheTagListIsCopiedUpToItsEndOrThirtyTwoWords) {
  // The values 1 to 40 act as a list whose end isn't met within the first 32 words, so the copy
  // has to stop at its limit.
  int32_t forty[40];
  for (int i = 0; i < 40; ++i) forty[i] = i + 1;
  const int32_t* list = forty;
  // The list is passed and returned through a pointer to a pointer, so reading an entry takes two
  // steps, as in (*handle)[i].
  const int32_t* const* handle = server_->SetTagList(&list);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(server_->GetTagList(), handle);
  EXPECT_NE(*handle, forty);  // the server's own copy
  for (int i = 0; i < 32; ++i) EXPECT_EQ((*handle)[i], i + 1);
  // Here the end mark comes third, and it is copied along with the tags, so a reader of the copy
  // can find where the list stops.
  const int32_t shorter[3] = {4, 1, kTLServerEndOfTags};
  list = shorter;
  handle = server_->SetTagList(&list);
  EXPECT_EQ((*handle)[0], 4);
  EXPECT_EQ((*handle)[2], kTLServerEndOfTags);
  // Null drops the list, and reading it afterwards gives null as well, not the last copy.
  EXPECT_EQ(server_->SetTagList(nullptr), nullptr);
  EXPECT_EQ(server_->GetTagList(), nullptr);
  // A list given at construction is copied the same way.
  TLServer* other = NewTLServer(set_, &list, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->GetTagList(), nullptr);
  EXPECT_EQ((*other->GetTagList())[1], 1);
  EXPECT_EQ(other->Release(), 0u);
}

// A missing output, count or non-empty array reaches the code-returning classic calls and the
// server's slots over them as the classic failure code, never as a crash; empty arrays may be
// absent.
TEST_F(ClassicServers, EveryMissingArrayOrOutputAnswersFive) {
  const uint8_t codes[] = {'A', 'l'};
  TLGlyphRecord records[2] = {{0, 0, 36, 0}, {0, 0, 79, 0}};
  int32_t pen[2] = {0, 0};
  float floatPen[2] = {0, 0};
  // Used by many of the cases as a count, a length and a capacity, which is why the loop below
  // sets it again before each call.
  uint32_t two = 2;
  const int32_t n = 2;
  TLOutlineIter* iter = nullptr;
  const TLEncodingRecord* encoding = TLGetPreDefEncoding(3);
  MIVContainerHandle translator = TLNewTranslator(font_, TLGetPreDefEncoding(8));
  ASSERT_NE(translator, nullptr);
  // Both buffers start zeroed, so the checks after the loop can tell whether a refused call wrote
  // into them.
  uint8_t bytes[8] = {};
  char name[64] = {};
  // The lambdas capture by reference and run later in the loop, so they see the current values of
  // the shared variables. The name labels a failure in the output.
  struct Case {
    const char* name;
    std::function<int32_t()> call;
  } cases[] = {
      {"glyph ids, no count",
       [&] { return TLGetGlyphIDs(font_, codes, 2, encoding, 0, records, nullptr); }},
      {"glyph ids, no codes",
       [&] { return TLGetGlyphIDs(font_, nullptr, 2, encoding, 0, records, &two); }},
      {"glyph ids, no records",
       [&] { return TLGetGlyphIDs(font_, codes, 2, encoding, 0, nullptr, &two); }},
      {"locations, no pen",
       [&] { return TLGetGlyphLocations(font_, records, 2, nullptr, nullptr, nullptr, 0); }},
      {"locations, no records",
       [&] { return TLGetGlyphLocations(font_, nullptr, 2, nullptr, nullptr, pen, 0); }},
      {"outline iterator, no out pointer",
       [&] { return TLNewCreateOutlineIter(font_, nullptr, nullptr, nullptr, records, &n, 0); }},
      {"outline iterator, no count",
       [&] { return TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, records, nullptr, 0); }},
      {"outline iterator, no records",
       [&] { return TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, nullptr, &n, 0); }},
      {"slot 22, no count",
       [&] { return server_->GetGlyphIDs(font_, codes, 2, encoding, 0, records, nullptr); }},
      {"slot 22, no records",
       [&] { return server_->GetGlyphIDs(font_, codes, 2, encoding, 0, nullptr, &two); }},
      {"slot 23, no pen",
       [&] { return server_->GetGlyphLocations(font_, records, 2, nullptr, nullptr, nullptr, 0); }},
      {"slot 23, no records",
       [&] { return server_->GetGlyphLocations(font_, nullptr, 2, nullptr, nullptr, floatPen, 0); }},
      {"slot 74, no count",
       [&] {
         return server_->NewCreateOutlineIter(font_, &iter, nullptr, nullptr, records, nullptr, 0);
       }},
      {"slot 74, no records",
       [&] { return server_->NewCreateOutlineIter(font_, &iter, nullptr, nullptr, nullptr, &n, 0); }},
      {"glyph translation, no length",
       [&] { return TLTranslateGlyphID(translator, 36, bytes, nullptr, 0); }},
      {"slot 65, no length",
       [&] { return server_->TranslateGlyphID(translator, 36, bytes, nullptr, 0); }},
      {"text translation, no source length",
       [&] { return TLTranslateEncoding(translator, codes, nullptr, encoding, bytes, &two, &two, 0); }},
      {"text translation, no capacity",
       [&] { return TLTranslateEncoding(translator, codes, &two, encoding, bytes, nullptr, &two, 0); }},
      {"text translation, no length",
       [&] { return TLTranslateEncoding(translator, codes, &two, encoding, bytes, &two, nullptr, 0); }},
      {"character boundaries, no count",
       [&] { return TLGetCharacterBoundaries(font_, encoding, codes, 2, 0, nullptr, 0); }},
      {"UTF conversion, no source length",
       [&] { return TLConvertUTF(8, 16, nullptr, codes, bytes, &two, &two, 0); }},
      {"UTF conversion, no capacity",
       [&] { return TLConvertUTF(8, 16, &two, codes, bytes, nullptr, &two, 0); }},
      {"UTF conversion, no length",
       [&] { return TLConvertUTF(8, 16, &two, codes, bytes, &two, nullptr, 0); }},
      {"glyph translation, no buffer",
       [&] { return TLTranslateGlyphID(translator, 36, nullptr, &two, 0); }},
      {"text translation, no source",
       [&] { return TLTranslateEncoding(translator, nullptr, &two, encoding, bytes, &two, &two, 0); }},
      {"text translation, no destination",
       [&] { return TLTranslateEncoding(translator, codes, &two, encoding, nullptr, &two, &two, 0); }},
      {"slot 21, no destination",
       [&] { return server_->TranslateEncoding(translator, codes, &two, encoding, nullptr, &two, &two, 0); }},
      {"character boundaries, no text",
       [&] { return TLGetCharacterBoundaries(font_, encoding, nullptr, 2, 0, &two, 0); }},
      {"UTF conversion, no source",
       [&] { return TLConvertUTF(8, 16, &two, nullptr, bytes, &two, &two, 0); }},
      {"UTF conversion, no destination",
       [&] { return TLConvertUTF(8, 16, &two, codes, nullptr, &two, &two, 0); }},
      {"component glyph, no glyph",
       [&] { return TLGetComponentGlyphID(font_, nullptr, nullptr); }},
      {"PostScript name, no length",
       [&] { return TLGetPSNameFromMenuName(set_, "DejaVu Sans", nullptr, nullptr, name, nullptr, 0, 0, 0); }},
      {"slot 64, no length",
       [&] { return server_->GetPSNameFromMenuName("DejaVu Sans", nullptr, nullptr, name, nullptr, 0, 0, 0); }},
  };
  for (const Case& c : cases) {
    two = 2;
    EXPECT_EQ(c.call(), 5) << c.name;
    // A refused call must hand out no iterator. One that did would also leave something that
    // nobody frees.
    EXPECT_EQ(iter, nullptr) << c.name;
    // A refusal must not touch the count either, so a caller can't mistake an old or partial
    // length for a result.
    EXPECT_EQ(two, 2u) << c.name;
  }
  // Nothing was written into the records or the pens.
  EXPECT_EQ(records[0].glyphID, 36u);
  EXPECT_EQ(records[1].x, 0);
  EXPECT_EQ(pen[0], 0);
  EXPECT_EQ(floatPen[0], 0.0f);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(name[0], 0);
  TLDisposeTranslator(translator);
}

// The calls that answer with a handle give none for a run that claims glyph records but brings
// no array of them.
TEST_F(ClassicServers, EveryMissingArrayOfAHandleCallGivesNoHandle) {
  // With both flags set, the run's text is read as glyph records that bring their own positions,
  // and its length is in bytes, hence two times the record size below.
  const uint32_t ownRecords = kGRVDontComputePoints | kGRVExplicitPlacement;
  // Zero initialisation leaves the text pointer null, and that is the missing array: the length
  // claims two records while nothing is there.
  TextRun run{};
  run.font = font_;
  run.textLength = 2 * sizeof(TLGlyphRecord);
  run.matrix[0] = run.matrix[3] = 65536;
  run.flags = ownRecords;
  // Copied once the run is complete, so this run has the same fault. The first run is then given
  // real text, which makes the second the one that has to cause the refusal.
  TextRun second = run;
  TextRun first = run;
  first.text = "AB";
  first.textLength = 2;
  first.flags = kGRVExplicitPlacement;
  // The list is linked through plain pointers to locals, so the runs have to outlive the calls
  // made in the loop.
  first.next = &second;
  FloatTextRun floatRun{};
  floatRun.font = font_;
  floatRun.textLength = 2 * sizeof(TLGlyphRecord);
  // The float run has 1 on the diagonal where the classic run has 65536; both are the identity.
  floatRun.matrix[0] = floatRun.matrix[3] = 1;
  floatRun.flags = ownRecords;
  const float point[2] = {0, 0};
  struct Case {
    const char* name;
    std::function<MIVContainerHandle()> call;
  } cases[] = {
      {"text of one run", [&] { return TLTextRunToText(&run, point); }},
      {"text list, second run", [&] { return TLTextRunsToTextList(&first, point); }},
      {"text list of float runs", [&] { return TLGlyphRunsToTextList(&floatRun, point); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), nullptr) << c.name;
}

TEST_F(ClassicServers, EmptyArraysMayBeAbsent) {
  // No records and a count of 0 ask for the run's glyph count.
  const uint8_t codes[] = {'A', 'l'};
  uint32_t count = 0;
  // The answer is 6 and not 0, although the count is filled in with 2, one glyph per code. A
  // caller can use that count to size its array and call again.
  EXPECT_EQ(TLGetGlyphIDs(font_, codes, 2, TLGetPreDefEncoding(3), 0, nullptr, &count), 6);
  EXPECT_EQ(count, 2u);
  // With no records to place, the pen has nothing to advance over and must keep its starting
  // position.
  int32_t pen[2] = {5, 6};
  EXPECT_EQ(TLGetGlyphLocations(font_, nullptr, 0, nullptr, nullptr, pen, 0), 0);
  EXPECT_EQ(pen[0], 5);
  const int32_t none = 0;
  TLOutlineIter* iter = nullptr;
  // The records pointer may be null because the count is 0. An iterator is still created, so it
  // has to be freed like any other.
  ASSERT_EQ(TLNewCreateOutlineIter(font_, &iter, nullptr, nullptr, nullptr, &none, 0), 0);
  int32_t p[6];
  // Even without glyphs, the first step reports the end of a contour and not the end of the
  // outline, so a caller has to handle that step before any point has arrived.
  EXPECT_EQ(TLOutlineIterNext(iter, p, p + 1, p + 2, p + 3, p + 4, p + 5), kTLOutlineEndContour);
  TLFreeOutlineIter(iter);
}

}  // namespace
