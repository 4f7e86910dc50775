// The colour, graphics and font engine clients against the stand-in engines and test procs.
#include <gtest/gtest.h>

#include <cstring>

#include "engines/clx/clx_client.h"
#include "engines/core/miv_client.h"
#include "engines/core/miv_error.h"
#include "engines/generated/grv_tables.h"
#include "engines/generated/tl_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_factories.h"
#include "engines/grv/grv_interfaces.h"
#include "engines/tl/tl_factories.h"
#include "engines/tl/tl_method_lists.h"
#include "engines/velin/velin_clients.h"
#include "engines/tl/tl_refs.h"
#include "tests/engines/support/fake_procs.h"

namespace {

using MIV_T_NMT::CMIVError;

class EngineClients : public ConnectedTest {};

// Uses plain TEST without the connecting fixture, so the client has no broker to load the table
// from.
TEST(ColourEngineDisconnected, CannotBeInitialised) {
  try {
    CLXEnsureInterface();
    FAIL();
  } catch (const KSTException& e) {
    EXPECT_STREQ(e.what(), "couldn't init CCLX");
  }
  EXPECT_EQ(CLXInterface(), nullptr);
}

TEST_F(EngineClients, TheColourEngineGivesARealSRGBProfileAndIsLoadedOncePerConnection) {
  EXPECT_TRUE(CLXEnsureInterface());
  CLXProfileHandle profile = nullptr;
  int32_t before = MIVBrokerTestLiveProfiles();
  EXPECT_EQ(CLXProfileFromCode(&profile, 0x73524742u), 0);  // 's' 'R' 'G' 'B'
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(MIVBrokerTestLiveProfiles(), before + 1);
  MIVProcAs<CLXUnReferenceProfileProc>(CLXInterface()[CLXInterface2Sel::UnReferenceProfile])(
      profile);
  EXPECT_EQ(MIVBrokerTestLiveProfiles(), before);

  // The name has nothing to do with the colour engine, yet an unregister makes the kept table
  // count as stale.
  MIVBrokerTestUnregister("UnrelatedInterface");
  LookupCounter lookups;
  EXPECT_TRUE(CLXEnsureInterface());
  // Ensuring the interface does no lookup even though the table is stale; the cost falls on the
  // next call that reads a proc.
  EXPECT_EQ(lookups.Count(), 0);
  // The kept table is checked when a proc is read from it, and reloaded then.
  EXPECT_EQ(CLXProfileFromCode(&profile, 0x73524742u), 0);
  EXPECT_EQ(lookups.Count(), kCLXInterface2Count);
  MIVProcAs<CLXUnReferenceProfileProc>(CLXInterface()[CLXInterface2Sel::UnReferenceProfile])(
      profile);

  MIVShutdown();
  EXPECT_EQ(CLXInterface(), nullptr);  // nothing of a gone broker is kept in use
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  // A fresh counter starts after the restart, so it sees just the full table load that the new
  // connection needs.
  LookupCounter again;
  EXPECT_TRUE(CLXEnsureInterface());
  EXPECT_EQ(again.Count(), kCLXInterface2Count);
}

TEST(GraphicsEngineDisconnected, FactoriesReturnNothingAndCallNothing) {
  LookupCounter lookups;
  EXPECT_EQ(GRVNewColorSpaceBase(1, false, true, false, false, false), nullptr);
  EXPECT_EQ(GRVNewDictionary(), nullptr);
  EXPECT_EQ(GRVRasterPortNewImagePort(nullptr), nullptr);
  // The null results alone could come from failed lookups; the zero shows that the broker was not
  // even asked.
  EXPECT_EQ(lookups.Count(), 0);
}

// Written by the recording procs below and read by the test after the call.
uint32_t gMask = 0;
int32_t gKind = -1;
// Hands out a real container with one reference, so the test can see whether the wrapper adopts it
// or adds another.
MIVErrorHandle RecordBase(MIVContainerHandle* out, int32_t kind, uint32_t mask) {
  gKind = kind;
  gMask = mask;
  *out = NewTestContainer("TestColorSpace");
  return nullptr;
}
MIVErrorHandle RecordUcrBg(MIVContainerHandle* out, uintptr_t, MIVContainerHandle,
                           MIVContainerHandle, uint32_t mask) {
  gMask = mask;
  *out = nullptr;
  return nullptr;
}
// Fills the table entries that a test does not look at; tests also use its address as a
// recognisable proc.
MIVErrorHandle Unused() { return nullptr; }

struct MaskCase {
  bool b[5];
  uint32_t mask;
};

// Option i becomes bit i. The case with the first and fifth options set gives 1 + 16 = 0x11, and
// all five give 0x1F.
TEST_F(EngineClients, BooleanOptionsArePackedIntoOneMask) {
  FakeInterface fake("GRVNewColorSpaceInterface");
  // Fills the whole table first. The recording procs have to be set after this loop, which would
  // otherwise overwrite them.
  for (int i = 0; i < kGRVNewColorSpaceInterfaceCount; ++i)
    fake.Set(kGRVNewColorSpaceInterfacePairs[i].selector,
             kGRVNewColorSpaceInterfacePairs[i].procName, &Unused);
  fake.Set("NewBaseColorSpace", "GRVNewColorSpaceBaseProcV5", &RecordBase);
  fake.Set("NewUcrBgColorSpace", "GRVNewColorSpaceUcrBgProcV3", &RecordUcrBg);
  const MaskCase cases[] = {{{false, true, false, false, false}, 0x2},
                            {{true, true, true, true, true}, 0x1F},
                            {{true, false, false, false, true}, 0x11},
                            {{false, false, false, false, false}, 0x0}};
  for (const MaskCase& c : cases) {
    MIV_T_NMT::CGRVColorSpace space(kGRVCsRGB, c.b[0], c.b[1], c.b[2], c.b[3], c.b[4]);
    EXPECT_EQ(gMask, c.mask);
    EXPECT_EQ(gKind, kGRVCsRGB);
    EXPECT_EQ(MIVBrokerTestContainerRefs(space.Container()), 1);  // adopted
    EXPECT_NE(space.Table(), nullptr);
  }
  GRVNewColorSpaceUcrBg(0, nullptr, nullptr, true, true);
  // The two options of this factory sit at bits 2 and 3, so both together give 4 + 8 = 0xC.
  EXPECT_EQ(gMask, 0xCu);
  GRVNewColorSpaceUcrBg(0, nullptr, nullptr, false, false);
  EXPECT_EQ(gMask, 0x0u);
}

TEST_F(EngineClients, StandInGraphicsProcsAnswerWithAnEngineError) {
  try {
    GRVNewColorSpaceUcrBg(0, nullptr, nullptr, false, false);
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "not available in this engine");
    EXPECT_STREQ(e.GetComponent().Text(), "GRV");
  }
  EXPECT_THROW(GRVRasterPortNewImagePort(nullptr), CMIVError);
  EXPECT_NO_THROW(CGRVFlatSettings::GetInterface());
  // Removing the interface turns the lookup that just worked into an error; it is registered again
  // below for later tests.
  MIVBrokerTestUnregister("GRVFlatSettingsInterface");
  EXPECT_THROW(CGRVFlatSettings::GetInterface(), CMIVError);  // missing after start-up
  MIVBrokerTestReregister("GRVFlatSettingsInterface");
}

// Makes a new error on each call, and the reference goes to the caller.
MIVErrorHandle HeldError(MIVContainerHandle) {
  return MIVProcAs<MIVNewErrorProc>(
      MIVBrokerGetProc("MIVErrorInterface", "NewError", "MIVNewErrorProc"))("port failed", "GRV",
                                                                           4, 0, 0);
}

TEST_F(EngineClients, PortsFetchTheirClassMethodsOnce) {
  MIV_T_NMT::MIVContainerBaseGeneric plain(NewTestContainer("TestPlainPort"), true);
  // The class of this container has no port methods registered, so the constructor must throw.
  EXPECT_THROW(MIV_T_NMT::CGRVPort port(plain.Container()), CMIVError);

  FakeInterface cls("TestFullPort");
  for (int i = 0; i < kGRVPortMethodsCount; ++i)
    cls.Set(kGRVPortMethodsPairs[i].selector, kGRVPortMethodsPairs[i].procName, &Unused);
  cls.Set("GetMIVError", "GRVPortGetMIVErrorProc", &HeldError);
  MIV_T_NMT::MIVContainerBaseGeneric full(NewTestContainer("TestFullPort"), true);
  MIV_T_NMT::CGRVPort port(full.Container());
  // One reference belongs to the test's holder and one to the port.
  EXPECT_EQ(MIVBrokerTestContainerRefs(full.Container()), 2);
  CMIVError held = port.GetMIVError();
  EXPECT_STREQ(held.what(), "port failed");
  EXPECT_TRUE(port.HasMIVError());
  EXPECT_EQ(port.Method(GRVPortMethodsSel::Fill), reinterpret_cast<MIVProcPtr>(&Unused));
}

// Font engine procs that record what they are given.
int32_t gFound = 0;
// Writes to the buffer whatever gFound says, so the test can tell the found flag apart from the
// buffer's content.
MIVErrorHandle FamilyName(MIVContainerHandle, int32_t* found, char16_t* buffer, int32_t*,
                          uint8_t) {
  buffer[0] = u'X';
  *found = gFound;
  return nullptr;
}

TLWord gLastArg = 0;
MIVStringAtom gMatched = nullptr;
// Replaces the atom behind name without dropping the old one, so that release is left to the
// wrapper. The font handle is an arbitrary value that is only compared.
MIVErrorHandle FindFont(TLOut font, MIVContainerHandle, TLWord, TLWord, TLWord, TLWord, TLWord,
                        TLWord, MIVStringAtom* name, TLWord, TLWord, TLWord w3) {
  gLastArg = w3;
  *font = reinterpret_cast<MIVContainerHandle>(0x1234);
  *name = MIVProcAs<MIVNewStringAtomProc>(MIVBrokerGetProc("MIVStringInterface", "NewStringAtom",
                                                           "MIVNewStringAtomProc"))("Matched");
  gMatched = *name;
  return nullptr;
}

// Index 0 gives no font and other indexes give a fixed handle, which covers both outcomes of the
// wrapper.
MIVErrorHandle NthFont(MIVContainerHandle, const TLWord* n, TLOut font) {
  *font = *n == 0 ? nullptr : reinterpret_cast<MIVContainerHandle>(0x99);
  return nullptr;
}
// A result of 0 means that the object refused a new reference.
int32_t RefuseAddRef(MIVContainerHandle) { return 0; }
int32_t AcceptAddRef(MIVContainerHandle) { return 1; }

TEST_F(EngineClients, FontHolderOperationsPassTheirArgumentsAndResultsOn) {
  FakeInterface dict("TLFontDictInterface");
  for (int i = 0; i < kTLFontDictInterfaceCount; ++i)
    dict.Set(kTLFontDictInterfacePairs[i].selector, kTLFontDictInterfacePairs[i].procName,
             &Unused);
  dict.Set("GetFamilyName", "TLFontDictGetFamilyNameProc", &FamilyName);
  TLFontDictRef font;
  char16_t buffer[4] = {};
  int32_t length = 4;
  gFound = 0;
  EXPECT_FALSE(font.GetFamilyName(buffer, &length, 0));  // whatever the buffer holds
  EXPECT_EQ(buffer[0], u'X');
  gFound = 1;
  EXPECT_TRUE(font.GetFamilyName(buffer, &length, 0));

  FakeInterface set("TLFontSetInterface");
  for (int i = 0; i < kTLFontSetInterfaceCount; ++i)
    set.Set(kTLFontSetInterfacePairs[i].selector, kTLFontSetInterfacePairs[i].procName, &Unused);
  set.Set("FindFont", "TLFontSetFindFontProc", &FindFont);
  MIVString name("Previous");
  MIVStringAtom previous = name.Atom();
  // The second string shares the atom, which makes the count 2 and keeps the atom alive, so its
  // count can still be read after name has moved on.
  MIVString keep(name);  // to watch the previous atom's count
  EXPECT_EQ(MIVBrokerTestAtomRefs(previous), 2);
  TLFontSetRef fonts;
  TLObjectRef result;
  EXPECT_EQ(fonts.FindFont(&result, 2, 3, 4, 5, 6, 7, 8, name, 10, 11), &result);
  EXPECT_EQ(gLastArg, 3u);  // w3 goes last
  EXPECT_EQ(result.handle, reinterpret_cast<MIVContainerHandle>(0x1234));
  EXPECT_EQ(name.Atom(), gMatched);
  EXPECT_STREQ(name.Text(), "Matched");
  EXPECT_EQ(MIVBrokerTestAtomRefs(previous), 1);  // released once
  EXPECT_EQ(MIVBrokerTestAtomRefs(gMatched), 1);

  FakeInterface family("TLFamilyInterface");
  family.Set("GetNumFonts", "TLFamilyGetNumFontsProc", &Unused);
  family.Set("GetNthFont", "TLFamilyGetNthFontProc", &NthFont);
  FakeInterface base("TLBaseInterface");
  base.Set("AddRef", "TLBaseAddRefProc", &RefuseAddRef);
  base.Set("Release", "TLBaseReleaseProc", &Unused);
  TLFamilyRef fam;
  TLObjectRef nth;
  // NthFont does return a handle for index 1, but without a reference it may not be handed out, so
  // the wrapper gives null.
  EXPECT_EQ(fam.GetNthFont(&nth, 1)->handle, nullptr);  // AddRef refused
  base.Set("AddRef", "TLBaseAddRefProc", &AcceptAddRef);
  MIVBrokerTestUnregister("UnrelatedInterface");  // a new registration alone reloads nothing
  EXPECT_EQ(fam.GetNthFont(&nth, 1)->handle, reinterpret_cast<MIVContainerHandle>(0x99));
  // Here the null comes from the font proc itself, although AddRef would now accept.
  EXPECT_EQ(fam.GetNthFont(&nth, 0)->handle, nullptr);
}

TEST_F(EngineClients, AFailingFontFactoryThrowsAndReturnsNothing) {
  // The stand-in font engine makes predefined encodings; make this one refuse.
  MIVBrokerTestFailProc("TLEncodingNewFromPreDefEncodingProc", "not available in this engine",
                        "TL", 9);
  try {
    TLEncodingNewFromPreDefEncoding(1);
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "not available in this engine");
    EXPECT_STREQ(e.GetComponent().Text(), "TL");
  }
  // After an unregister the next wrapper call reloads the table it needs first.
  ASSERT_NE(GetTLEncodingInterface(), nullptr);
  MIVBrokerTestUnregister("UnrelatedInterface");
  MIVBrokerTestFailProc("TLEncodingNewFromCodePageProc", "refused", "TL", 2);
  // Created after the setup, so it counts only what the wrapper call looks up: the whole table
  // once, although the call itself fails.
  LookupCounter lookups;
  EXPECT_THROW(TLEncodingNewFromCodePage(1252), CMIVError);
  EXPECT_EQ(lookups.Count(), kTLEncodingInterfaceCount);
  // The refresh gives its argument back unchanged.
  EXPECT_EQ(RefreshTLNewTextInterface(42), 42);
}

}  // namespace

namespace {

TEST_F(EngineClients, TextClientsUseThePerClassCacheOfTheirList) {
  MIV_T_NMT::MIVContainerBaseGeneric text(NewTestContainer("TestText"), true);
  // At this point TestText has no methods registered, so the client cannot be built.
  EXPECT_THROW(MIV_T_NMT::MIVVTabClient(text.Container(), TLTextMethodList()), CMIVError);
  FakeInterface cls("TestText");
  for (int i = 0; i < kTLTextMethodsCount; ++i)
    cls.Set(kTLTextMethodsPairs[i].selector, kTLTextMethodsPairs[i].procName, &Unused);
  // Makes what the list learned from the failed attempt stale, so the next client looks the
  // methods up again.
  MIVBrokerTestUnregister("UnrelatedInterface");
  MIV_T_NMT::MIVVTabClient client(text.Container(), TLTextMethodList());
  EXPECT_EQ(client.Method(TLTextMethodsSel::GetGlyphs), reinterpret_cast<MIVProcPtr>(&Unused));
  // The failed and the successful attempt concern one class, and the list ends with one entry for
  // it.
  EXPECT_EQ(TLTextMethodList().List().count, 1);
}

}  // namespace

namespace {

// Without a connection each constructor or check throws a KSTException whose text names the
// binding concerned. The third case passes a null handle, which has a message of its own.
TEST(PipelineDisconnected, TheBindingNamesWhatItCouldNotGet) {
  try {
    MIV_T_NMT::CVelinUtils u;
    FAIL();
  } catch (const KSTException& e) {
    EXPECT_STREQ(e.what(), "Couldn't initialize CVelinUtils interface");
  }
  try {
    MIV_T_NMT::RequireNewVelinSegmentInterface();
    FAIL();
  } catch (const KSTException& e) {
    EXPECT_STREQ(e.what(), "couldn't construct NewVelinSegment");
  }
  try {
    MIV_T_NMT::CVelinSegment s(nullptr);
    FAIL();
  } catch (const KSTException& e) {
    EXPECT_STREQ(e.what(), "null VelinSegment passed to CVelinSegment constructor");
  }
}

}  // namespace
