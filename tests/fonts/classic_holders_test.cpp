// The classic holders: one reference each, balanced over every test (the fixture compares the
// broker's and the engine's live objects before and after).
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <utility>

#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/classic_helpers.h"
#include "fonts/classic/tl_instance_support.h"
#include "fonts/classic/tl_object_ref.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

using namespace tl_classic;

namespace {

class ClassicHolders : public FontClientTest {
 protected:
  int32_t Live() { return TLStandInTestLiveObjects(); }
};

TEST_F(ClassicHolders, CopiesAssignmentsAndSelfAssignmentKeepOneReferenceEach) {
  const int32_t before = Live();
  {
    TLEncodingRef a = TLEncodingRef::FromPreDefEncoding(0);
    ASSERT_TRUE(a);
    EXPECT_EQ(Live(), before + 1);
    TLEncodingRef b = a;
    EXPECT_EQ(b.Get(), a.Get());
    MIVContainerHandle held = a.Get();
    TLEncodingRef& self = a;
    a = self;  // the new reference comes before the old one goes
    EXPECT_EQ(a.Get(), held);
    EXPECT_EQ(a.GetWhichPreDefined(), 0);
    TLEncodingRef c = TLEncodingRef::FromPreDefEncoding(8);
    c = a;  // releases the kind-8 encoding
    // Two encodings were made, but a, b and c now share the first one, so a single object is left.
    EXPECT_EQ(Live(), before + 1);
    TLEncodingRef moved = std::move(c);
    // The moved-from holder must be empty, or both destructors would release the same reference.
    EXPECT_EQ(c.Get(), nullptr);
    EXPECT_EQ(moved.Get(), held);
  }
  EXPECT_EQ(Live(), before);
}

TEST_F(ClassicHolders, AHandleAddRefRefusesGivesAnEmptyHolderThatReleasesNothing) {
  // The address of a plain int stands for a handle that is not a broker container. The holder must
  // drop it when AddRef refuses, since its destructor would otherwise release something it never
  // held.
  int notAContainer = 0;
  TLFontDictRef empty(reinterpret_cast<MIVContainerHandle>(&notAContainer));
  EXPECT_EQ(empty.Get(), nullptr);
  TLFontDictRef none(nullptr);
  EXPECT_FALSE(none);
}

TEST_F(ClassicHolders, AdoptedHandlesAreReleasedOnceAndDetachHandsTheReferenceOn) {
  const int32_t before = Live();
  // Declared outside the block so that the detached reference outlives the holders.
  MIVContainerHandle handed = nullptr;
  {
    TLEncodingRef adopted = TLEncodingRef::FromCodePage(1252);
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted.GetWhichPreDefined(), TL_NOT_PREDEFINED);
    EXPECT_EQ(adopted.GetCodePage(), 1252);
    TLTranslatorRef translator = TLTranslatorRef::New(adopted, TLFontDictRef(font_));
    EXPECT_EQ(translator.GetEncoding().Get(), adopted.Get());
    // The translator's reference now belongs to this raw handle, so the end of the block releases
    // only the encoding's own holder.
    handed = translator.Detach();
  }
  EXPECT_EQ(Live(), before + 2);  // the translator keeps its encoding
  // Passing true adopts the reference without adding one. Reset then drops the last reference to
  // the translator, which in turn lets go of its encoding, taking the count from before + 2 to
  // before.
  TLTranslatorRef back(handed, true);
  back.Reset();
  EXPECT_EQ(Live(), before);
}

TEST_F(ClassicHolders, BarriersTurnEveryExceptionIntoTheCallsResult) {
  // The body would return 0 if it got that far, so 13 can only come from the exception. A thrown
  // value that is no engine error gives 5, as the next check shows.
  EXPECT_EQ(ClassicCall("TLTranslateEncoding", []() -> ClassicResultCode {
              TLEncodingRef::FromPreDefEncoding(77);  // engine error "TL" ID 2
              return 0;
            }),
            13);
  EXPECT_EQ(ClassicCall("TLOTFeature", []() -> ClassicResultCode { throw 1; }), 5);
  // The first argument is what the call returns when its body throws; 1 is used so that the result
  // cannot be mistaken for a plain null.
  EXPECT_EQ(GuardedCall<MIVContainerHandle>(reinterpret_cast<MIVContainerHandle>(1),
                                            []() -> MIVContainerHandle { throw 1; }),
            reinterpret_cast<MIVContainerHandle>(1));
}

TEST(ClassicHelpers, CurrentDirectoryIsWholeOrReportedAsFailure) {
  char path[PATH_MAX];
  ASSERT_NE(getcwd(path, sizeof path), nullptr);
  const size_t length = std::string(path).size();  // ASCII in the build tree
  std::u16string expected(path, path + length);
  std::u16string buffer(length + 1, u'x');
  // The size counts the terminator, so length + 1 is the smallest buffer that works.
  EXPECT_TRUE(CurrentDirectoryW(static_cast<uint32_t>(length + 1), buffer.data()));
  EXPECT_EQ(std::u16string(buffer.c_str()), expected);
  std::u16string small(length, u'x');
  EXPECT_FALSE(CurrentDirectoryW(static_cast<uint32_t>(length), small.data()));
  // With no room for the NUL the buffer holds an empty string rather than a cut path.
  EXPECT_EQ(small[0], u'\0');
  // With size 0 there is no element to write even the empty string to.
  EXPECT_FALSE(CurrentDirectoryW(0, nullptr));
}

TEST(ClassicHelpers, WidenUTF8CountsTheTerminatorAndRefusesBrokenText) {
  char16_t out[8];
  // "a" and the accented letter take one unit each, the emoji a surrogate pair, and the NUL one
  // more: 1 + 1 + 2 + 1 = 5.
  EXPECT_EQ(WidenUTF8("a\xC3\xA9\xF0\x9F\x98\x80", out, 8), 5);
  EXPECT_EQ(std::u16string(out), std::u16string(u"a\u00e9\U0001F600"));
  EXPECT_EQ(WidenUTF8("abc", out, 3), 0);       // no room for the NUL
  EXPECT_EQ(WidenUTF8("\xC0\x80", out, 8), 0);  // overlong
  EXPECT_EQ(WidenUTF8("\xE2\x82", out, 8), 0);  // cut short
}

}  // namespace

#include "fonts/classic/glyph_record_array.h"
#include "fonts/classic/tl_classic_calls.h"
#include "platform/broker/miv_broker_test.h"

namespace {

TEST_F(ClassicHolders, DisposingCallsReleaseExactlyTheCallersReference) {
  TLFontSetRef set = TLFontSetRef::New(1);
  ASSERT_TRUE(set);
  TLObjectRef extra(set);  // the caller's reference
  // Counted while both set and extra hold a reference. Detach hands extra's to the dispose call,
  // which must use up that one and leave the one that set releases later.
  const int32_t refs = MIVBrokerTestContainerRefs(set.Get());
  TLDisposeFontSet(extra.Detach());
  EXPECT_EQ(MIVBrokerTestContainerRefs(set.Get()), refs - 1);
  TLDisposeFontSet(nullptr);
  TLDisposeFontInstance(nullptr);
  TLDisposeTranslator(nullptr);
}

// The holders' proc wrappers against what FreeType reads from the same face.
TEST_F(ClassicHolders, FontAndInstanceWrappersAnswerAsTheFaceSays) {
  const FreeTypeFace ft;
  const TLFontDictRef font(font_);
  EXPECT_EQ(font.GetFontTechnology(), 1);  // TrueType outlines
  EXPECT_STREQ(font.GetFontName().Text(), FT_Get_Postscript_Name(ft.face));
  float box[4] = {};
  font.GetFontBBox(box);
  const double em = ft.face->units_per_EM;
  EXPECT_FLOAT_EQ(box[0], static_cast<float>(ft.face->bbox.xMin / em));
  EXPECT_FLOAT_EQ(box[3], static_cast<float>(ft.face->bbox.yMax / em));

  const float identity[6] = {1, 0, 0, 1, 0, 0};
  // NewInstance returns a reference that the caller owns, so it is adopted; a holder that added
  // its own would leave the instance alive after the test.
  const TLFontInstanceRef instance =
      AdoptAs<TLFontInstanceRef>(NewInstance(font, identity, 0, nullptr, nullptr, 0));
  EXPECT_EQ(instance.GetFont().Get(), font_);
  int32_t mapped = -1;
  EXPECT_EQ(instance.GetGlyphID(1, 'A', &mapped, 0), FT_Get_Char_Index(ft.face, 'A'));
  EXPECT_EQ(mapped, 1);
}

TEST_F(ClassicHolders, GlyphRecordArraysGrowKeepAndFree) {
  const int32_t blocks = MIVBrokerTestLiveBlocks();
  {
    GlyphRecordArray array;
    array.Resize(2);
    array.Records()[1] = TLGlyphRecord{1, 2, 3, 4};
    array.Resize(100);
    EXPECT_EQ(array.Count(), 100u);
    // glyphID is the third member, so 3 shows that the record written at size 2 came through the
    // growth to 100.
    EXPECT_EQ(array.Records()[1].glyphID, 3u);
    EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks + 1);
    // A failed growth must leave the array as it was, with its count still 100.
    MIVBrokerTestFailAllocations(1);
    EXPECT_THROW(array.Resize(200), std::bad_alloc);
    EXPECT_EQ(array.Count(), 100u);
    // Needed before the array allocates again in Resize(1) below.
    MIVBrokerTestClearFailures();
    array.Resize(0);
    EXPECT_EQ(array.Records(), nullptr);
    EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
    // Leaves a block for the destructor to free, which the count after the scope checks.
    array.Resize(1);
  }
  EXPECT_EQ(MIVBrokerTestLiveBlocks(), blocks);
}

}  // namespace
