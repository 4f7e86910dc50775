// Font engine holders, text clients and refresh functions against the stand-in font engine (its
// font sets of the system's fonts, DejaVu Sans) and, for what its outline fonts never give, a
// text class of test procs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engines/core/container.h"
#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_factories.h"
#include "engines/tl/tl_method_lists.h"
#include "engines/tl/tl_refresh.h"
#include "engines/tl/tl_text_client.h"
#include "platform/broker/tl_encoding_procs.h"
#include "platform/broker/tl_text_procs.h"
#include "tests/engines/support/fake_procs.h"

namespace {

using MIV_T_NMT::CMIVError;
using MIV_T_NMT::MIVContainerBaseGeneric;

// Checks the holders by passing one font between font sets and reading each answer through an out
// parameter set beforehand to a value no success would leave. The fixture makes two sets, one with
// the system's fonts and one empty, and takes the font from the first. For glyph descriptions, a
// fake text class records each call in file globals, which the test sets before a call and reads
// after it. The last test counts proc lookups around each refresh. Expected failures go through
// ExpectEngineError, which fails when nothing is thrown and otherwise matches the domain "TL" and
// the id.
void ExpectEngineError(const std::function<void()>& call, int32_t id) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const CMIVError& e) {
    EXPECT_TRUE(e.Matches("TL", id)) << e.what();
  }
}

class FontEngineHolders : public ConnectedTest {
 protected:
  // The base fixture is set up first here and torn down last below, so both sets are made and
  // released within its lifetime.
  void SetUp() override {
    ConnectedTest::SetUp();
    system_.handle = NewSet(1);
    empty_.handle = NewSet(0);
    MIVString matched;
    // The lookup writes the result into font_. If it finds nothing, the assertion after it stops
    // the test body from running, but TearDown still runs and releases the two sets made above.
    system_.FindFontSimple(&font_, reinterpret_cast<TLWord>("DejaVuSans"), matched, 0, 0, 0);
    ASSERT_NE(font_.handle, nullptr) << "DejaVu Sans is required";
  }
  void TearDown() override {
    Release(empty_.handle);
    Release(system_.handle);
    ConnectedTest::TearDown();
  }
  // Calls the engine's proc through its interface table, where a null result means success. The
  // check is an EXPECT because an ASSERT can't be used in a function that returns a value; if
  // creation fails without writing a handle, the caller gets null.
  static MIVContainerHandle NewSet(uint8_t withSystemFonts) {
    MIVContainerHandle set = nullptr;
    EXPECT_EQ(MIVProcAs<TLFontSetNewProc>(GetTLFontSetInterface()[TLFontSetInterfaceSel::NewProc])(
                  &set, withSystemFonts),
              nullptr);
    return set;
  }
  static void Release(MIVContainerHandle object) {
    // Null is skipped, so TearDown also works when a set could not be made.
    if (object)
      MIVProcAs<TLBaseReleaseProc>(GetTLBaseInterface()[TLBaseInterfaceSel::Release])(object);
  }
  TLFontSetRef system_, empty_;
  TLObjectRef font_;  // kept by system_
};

TEST_F(FontEngineHolders, MemberTestAnswersWhetherTheSetHoldsTheFont) {
  int32_t member = -1;
  // The holder returns the address of its out parameter, which is what lets the following lines
  // dereference the call directly. Starting from -1 shows that the answer was written, since the
  // engine gives 0 or 1.
  EXPECT_EQ(system_.MemberTest(&member, font_), &member);
  EXPECT_EQ(member, 1);
  EXPECT_EQ(*empty_.MemberTest(&member, font_), 0);
  empty_.AddFont(font_, 0);
  EXPECT_EQ(*empty_.MemberTest(&member, font_), 1);
  // Taking the font out again leaves it alive, because system_ still keeps it.
  empty_.RemoveFont(font_);
  EXPECT_EQ(*empty_.MemberTest(&member, font_), 0);

  // Another set of the system's fonts holds the same font before it has handed it out.
  TLFontSetRef other;
  other.handle = NewSet(1);
  EXPECT_EQ(*other.MemberTest(&member, font_), 1);
  // A null font is simply not a member: the answer is 0, not an error.
  EXPECT_EQ(*other.MemberTest(&member, TLObjectRef{}), 0);
  Release(other.handle);

  TLFontSetRef notASet;
  // A font's handle in a set holder makes the engine refuse the call with error 3. The handle is
  // borrowed, so notASet has nothing to release.
  notASet.handle = font_.handle;
  member = 7;
  ExpectEngineError([&] { notASet.MemberTest(&member, font_); }, 3);
  EXPECT_EQ(member, 7);
}

TEST_F(FontEngineHolders, FindFontByIDGivesTheSetsFontWithoutAReference) {
  // The count is taken before the lookup and must be the same after it. The result is therefore
  // borrowed from the set, and found is not released.
  const int32_t refs = MIVBrokerTestContainerRefs(font_.handle);
  TLObjectRef found;
  EXPECT_EQ(system_.FindFontByID(&found, font_), &found);
  EXPECT_EQ(found.handle, font_.handle);
  EXPECT_EQ(MIVBrokerTestContainerRefs(font_.handle), refs);

  // found still holds the font from the lookup above, so a null here shows that a miss overwrites
  // the old result.
  EXPECT_EQ(empty_.FindFontByID(&found, font_)->handle, nullptr);
  empty_.AddFont(font_, 0);
  EXPECT_EQ(empty_.FindFontByID(&found, font_)->handle, font_.handle);
  empty_.RemoveFont(font_);

  TLFontSetRef other;  // made after the font was handed out: it finds the same one
  other.handle = NewSet(1);
  EXPECT_EQ(other.FindFontByID(&found, font_)->handle, font_.handle);
  Release(other.handle);

  // An ID that is not a font is the engine's error, and the result keeps what it held.
  ExpectEngineError([&] { system_.FindFontByID(&found, system_); }, 3);
  EXPECT_EQ(found.handle, font_.handle);
}

TEST_F(FontEngineHolders, TextsOfOutlineFontsHaveNoType3GlyphDescriptions) {
  // Scale 1 on both axes and no offset.
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  MIVContainerBaseGeneric text(TLNewText(font_, identity, {}, {}, 0, nullptr, 0, 0, {}, {}, 2,
                                         TLRecord3{{0, 15, 0}}),
                               true);
  ASSERT_NE(text.Container(), nullptr);
  TLTextClient client(text.Container());
  int32_t count = -1;
  // The count is read through the raw method, where null means success. It is asserted because the
  // count means nothing if the call failed.
  ASSERT_EQ(MIVProcAs<TLTextGetNumType3GlyphDescsMethod>(
                client.Method(TLTextInterface::GetNumType3GlyphDescs))(text.Container(), &count),
            nullptr);
  EXPECT_EQ(count, 0);
  int32_t value = 7;
  // With a count of 0, even index 0 is out of range. Both versions must refuse it and leave value
  // at 7.
  ExpectEngineError([&] { client.GetNthType3GlyphDesc(0, &value); }, 3);
  ExpectEngineError([&] { client.GetNthType3GlyphDescV2(0, &value); }, 3);
  EXPECT_EQ(value, 7);
}

// A text class whose descriptions are display lists the text keeps.
MIVErrorHandle Unused() { return nullptr; }
// Description writes gCalledMethod and gIndex for the test to read. gList goes the other way: the
// test sets it to choose the handle that Description gives out.
int32_t gCalledMethod = -1;
TLWord gIndex = 0;
MIVContainerHandle gList = nullptr;
// Each selector gets its own instance of this one body, so the recorded number tells which table
// slot the client really called. The value, 40 plus the selector, differs between the two for the
// same reason.
template <int32_t kMethod>
MIVErrorHandle Description(MIVContainerHandle, TLWord index, MIVContainerHandle* list,
                           int32_t* value) {
  gCalledMethod = kMethod;
  gIndex = index;
  *list = gList;
  *value = 40 + kMethod;
  return nullptr;
}

TEST_F(FontEngineHolders, AType3GlyphDescriptionIsHeldWithAReferenceOfItsOwn) {
  FakeInterface cls("TestType3Text");
  // Every selector is filled with Unused first, and the two description methods are then set over
  // their entries. With the order reversed, the loop would overwrite them.
  for (int i = 0; i < kTLTextMethodsCount; ++i)
    cls.Set(kTLTextMethodsPairs[i].selector, kTLTextMethodsPairs[i].procName, &Unused);
  cls.Set("GetNthType3GlyphDesc", "TLTextGetNthType3GlyphDesc",
          &Description<TLTextInterface::GetNthType3GlyphDesc>);
  cls.Set("GetNthType3GlyphDescV2", "TLTextGetNthType3GlyphDescV2",
          &Description<TLTextInterface::GetNthType3GlyphDescV2>);
  // With true the holder takes over the reference that the container was made with and adds none.
  // That is why the counts on the list below start from 1.
  MIVContainerBaseGeneric text(NewTestContainer("TestType3Text"), true);
  MIVContainerBaseGeneric list(NewTestContainer("TestDisplayList"), true);
  gList = list.Container();
  TLTextClient client(text.Container());

  int32_t value = 0;
  {
    // The list now has two references, one of the list holder and one of held. The inner block
    // ends held's life, and the count must fall back to 1.
    MIV_T_NMT::CGRVDisplayList held = client.GetNthType3GlyphDesc(3, &value);
    EXPECT_EQ(gCalledMethod, TLTextInterface::GetNthType3GlyphDesc);
    EXPECT_EQ(gIndex, 3u);
    EXPECT_EQ(held.Container(), list.Container());
    EXPECT_EQ(MIVBrokerTestContainerRefs(list.Container()), 2);
    EXPECT_EQ(value, 40 + TLTextInterface::GetNthType3GlyphDesc);
  }
  EXPECT_EQ(MIVBrokerTestContainerRefs(list.Container()), 1);
  // Description writes through its value pointer without testing it, so a caller's null only works
  // because the client hands the proc an address of its own.
  EXPECT_EQ(client.GetNthType3GlyphDescV2(5, nullptr).Container(), list.Container());
  EXPECT_EQ(gCalledMethod, TLTextInterface::GetNthType3GlyphDescV2);
  EXPECT_EQ(gIndex, 5u);

  gList = nullptr;  // no display list: an empty holder, the value still given
  EXPECT_EQ(client.GetNthType3GlyphDescV2(0, &value).Container(), nullptr);
  EXPECT_EQ(value, 40 + TLTextInterface::GetNthType3GlyphDescV2);
}

// Each refresh function reloads its own table once it is stale, and only then.
TEST_F(FontEngineHolders, RefreshFunctionsReloadAStaleTableAndReturnTheirArgument) {
  struct Row {
    const char* name;
    // The number of lookups that one full reload makes, taken from the generated table so that the
    // expectation follows the table's size.
    int32_t procs;
    std::function<int(int)> refresh;
  };
  const Row rows[] = {
      {"NewText", kTLNewTextInterfaceCount, [](int v) { return RefreshTLNewTextInterface(v); }},
      {"PSFontGenerator", kTLPSFontGeneratorInterfaceCount,
       [](int v) { return RefreshTLPSFontGeneratorInterface(v); }},
      {"GDICache", kTLGDICacheInterfaceCount,
       [](int v) { return RefreshTLGDICacheInterface(v); }},
      {"NewTextList", kTLNewTextListInterfaceCount,
       [](int v) { return RefreshTLNewTextListInterface(v); }},
      {"NewTextWithCTMList", kTLNewTextWithCTMListInterfaceCount,
       [](int v) { return RefreshTLNewTextWithCTMListInterface(v); }},
      {"NewPSEmitter", kTLNewPSEmitterInterfaceCount,
       [](int v) { return RefreshTLNewPSEmitterInterface(v); }},
      {"FeatureHarvest", kTLFeatureHarvestInterfaceCount,
       [](int v) { return RefreshTLFeatureHarvestInterface(v); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Unregistering any name, even one that no table uses, makes the tables stale. It is done
    // again for each row, so no row depends on what an earlier one left.
    MIVBrokerTestUnregister("UnrelatedInterface");
    // Made after the unregistering, so that it counts only the lookups of the refresh that
    // follows.
    LookupCounter stale;
    EXPECT_EQ(row.refresh(42), 42);
    EXPECT_EQ(stale.Count(), row.procs);
    LookupCounter current;
    // Nothing has changed since the reload, so the same function now looks up nothing and still
    // returns its argument, here a negative one.
    EXPECT_EQ(row.refresh(-1), -1);
    EXPECT_EQ(current.Count(), 0);
  }
}

}  // namespace
