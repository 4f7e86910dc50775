// The graphics engine stand-in's colour spaces, constant paints and dictionaries, driven
// through the client wrappers the exporter uses.
#include <gtest/gtest.h>

#include <cmath>

#include "engines/core/miv_error.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_factories.h"
#include "platform/broker/grv_stand_in.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::CGRVColorSpace;
using MIV_T_NMT::CGRVPaint;
using MIV_T_NMT::CMIVError;

class GraphicsEngineColor : public ConnectedTest {};

// Alpha counts in NumComponents but not in NumColorComponents: RGB with alpha gives 4 and 3.
TEST_F(GraphicsEngineColor, BaseSpacesReportFamilyAndComponents) {
  struct Case {
    int32_t kind;
    bool alpha;
    int32_t all, colour;
  };
  const Case cases[] = {{kGRVCsGray, false, 1, 1}, {kGRVCsRGB, false, 3, 3},
                        {kGRVCsCMYK, false, 4, 4}, {kGRVCsLab, false, 3, 3},
                        {kGRVCsRGB, true, 4, 3}};
  for (const Case& c : cases) {
    CGRVColorSpace space(c.kind, c.alpha, true, false, false, false);
    EXPECT_EQ(space.GetFamily(), c.kind);
    EXPECT_EQ(space.NumComponents(), c.all);
    EXPECT_EQ(space.NumColorComponents(), c.colour);
  }
  // An indexed space needs a base space and a table, so its kind alone is refused with an
  // exception.
  EXPECT_THROW(CGRVColorSpace(kGRVCsIndexed, false, true, false, false, false), CMIVError);
}

// Expected values worked out by hand from the published formulas.
TEST_F(GraphicsEngineColor, DeviceColoursConvertByTheStatedFormulas) {
  struct Case {
    int32_t from, to;
    float in[4];
    float out[4];
    int32_t outCount;
  };
  // From CMYK each component is (1 - ink) * (1 - black): {0.5, 0.25, 0, 0.5} gives 0.5 * 0.5 =
  // 0.25, 0.75 * 0.5 = 0.375 and 1 * 0.5 = 0.5. To CMYK, black is 1 minus the largest component:
  // {0.5, 0.25, 0} gives black 0.5 and inks (0.5 - 0.5) / 0.5 = 0, (0.5 - 0.25) / 0.5 = 0.5 and
  // 0.5 / 0.5 = 1. Pure black would divide by zero there, so its inks are defined as 0.
  const Case cases[] = {
      {kGRVCsCMYK, kGRVCsRGB, {0, 0, 0, 0}, {1, 1, 1}, 3},
      {kGRVCsCMYK, kGRVCsRGB, {1, 0, 0, 0}, {0, 1, 1}, 3},
      {kGRVCsCMYK, kGRVCsRGB, {0.5f, 0.25f, 0, 0.5f}, {0.25f, 0.375f, 0.5f}, 3},
      {kGRVCsCMYK, kGRVCsRGB, {2, -1, 0, 0}, {0, 1, 1}, 3},  // clamped
      {kGRVCsGray, kGRVCsRGB, {0.5f}, {0.5f, 0.5f, 0.5f}, 3},
      {kGRVCsRGB, kGRVCsRGB, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, 3},
      {kGRVCsRGB, kGRVCsGray, {1, 0, 0}, {0.3f}, 1},
      {kGRVCsRGB, kGRVCsCMYK, {0.5f, 0.25f, 0}, {0, 0.5f, 1, 0.5f}, 4},
      {kGRVCsRGB, kGRVCsCMYK, {0, 0, 0}, {0, 0, 0, 1}, 4},
  };
  for (const Case& c : cases) {
    CGRVColorSpace from(c.from, false, true, false, false, false);
    CGRVColorSpace to(c.to, false, true, false, false, false);
    // No row expects -9, so a component the conversion failed to write shows up as a mismatch.
    float out[4] = {-9, -9, -9, -9};
    from.ConvertOneColor(to, c.in, out, nullptr);
    // Only the components of the destination family are compared; the rest of the array has no
    // defined result.
    for (int32_t i = 0; i < c.outCount; ++i)
      EXPECT_NEAR(out[i], c.out[i], 1e-6) << c.from << "->" << c.to << " #" << i;
  }
}

TEST_F(GraphicsEngineColor, LabDoesNotConvertAndLeavesTheDestinationAlone) {
  CGRVColorSpace lab(kGRVCsLab, false, true, false, false, false);
  CGRVColorSpace rgb(kGRVCsRGB, false, true, false, false, false);
  const float in[3] = {50, 0, 0};
  // Preset so that a partial write before the exception would be noticed: the refusal has to come
  // before the first component is stored.
  float out[3] = {7, 7, 7};
  EXPECT_THROW(lab.ConvertOneColor(rgb, in, out, nullptr), CMIVError);
  EXPECT_EQ(out[0], 7);
}

TEST_F(GraphicsEngineColor, AConstantPaintKeepsItsSpaceAndValues) {
  const float cmyk[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  // Declared outside the block because the paint must outlive the space it is made from.
  MIVContainerHandle paintHandle = nullptr;
  {
    CGRVColorSpace space(kGRVCsCMYK, false, true, false, false, false);
    // Returns a paint with one reference, which the holder after the block takes over. The space's
    // own holder ends with the block, so from then on the paint alone keeps the space alive.
    paintHandle = GRVNewConstantServer(space.Container(), cmyk);
    ASSERT_NE(paintHandle, nullptr);
    EXPECT_EQ(MIVBrokerTestContainerRefs(space.Container()), 2);  // the paint holds one
  }
  CGRVPaint paint(paintHandle, true);
  EXPECT_EQ(paint.GetType(), kGRVConstantPaintServer);
  const float* values = paint.GetConstantValues();
  ASSERT_NE(values, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], cmyk[i]);
  // Reading the family proves that the space survived its first holder.
  CGRVColorSpace space = paint.GetColorSpace();
  EXPECT_EQ(space.GetFamily(), kGRVCsCMYK);
  EXPECT_EQ(MIVBrokerTestContainerRefs(space.Container()), 2);  // paint + this holder
}

// Containers of the wrong kind are answered with fixed values by the plain getters, -1, null or 0,
// while converting or making something from them throws.
TEST_F(GraphicsEngineColor, NonEngineContainersGetDefinedAnswers) {
  MIVContainerHandle dictionary = GRVNewDictionary();
  ASSERT_NE(dictionary, nullptr);
  // Takes over the reference from GRVNewDictionary; the same dictionary is wrapped as a colour
  // space further down.
  CGRVPaint notAPaint(dictionary, true);
  EXPECT_EQ(notAPaint.GetType(), -1);
  EXPECT_EQ(notAPaint.GetConstantValues(), nullptr);
  CGRVColorSpace notASpace(dictionary);
  EXPECT_EQ(notASpace.GetFamily(), -1);
  EXPECT_EQ(notASpace.NumComponents(), 0);
  CGRVColorSpace rgb(kGRVCsRGB, false, true, false, false, false);
  float in[3] = {0, 0, 0}, out[3] = {7, 7, 7};
  EXPECT_THROW(notASpace.ConvertOneColor(rgb, in, out, nullptr), CMIVError);
  // A paint without a space is an error for the caller to catch, not a null result.
  EXPECT_THROW(GRVNewConstantServer(nullptr, in), CMIVError);
}

TEST_F(GraphicsEngineColor, ArmedFailuresReachTheCaller) {
  // Makes the named proc answer with this error, so the text caught below can have come only
  // through the wrapper's conversion to an exception.
  MIVBrokerTestFailProc("GRVNewDictionaryProc", "dictionary refused", "GRV", 5);
  try {
    GRVNewDictionary();
    // Reached only if the call returned normally, which would mean the refusal was lost.
    FAIL();
  } catch (const CMIVError& e) {
    EXPECT_STREQ(e.what(), "dictionary refused");
  }
  // Disarms the proc so that later dictionary calls are not refused.
  MIVBrokerTestClearFailures();
}

// A calibrated space has its profile's family, keeps the profile alive, and converts as that
// family; only a profile makes one.
TEST_F(GraphicsEngineColor, CalibratedSpacesTakeTheirProfilesFamily) {
  struct Case {
    int32_t family;
    bool alpha;
    int32_t all;
  };
  const Case cases[] = {{kGRVCsGray, false, 1}, {kGRVCsRGB, true, 4}, {kGRVCsCMYK, false, 4}};
  for (const Case& c : cases) {
    MIVContainerHandle made = nullptr;
    ASSERT_EQ(GRVStandInNewColorProfile(&made, c.family), nullptr);
    // Takes over the handle made for this turn, so each profile is released before the next one is
    // made.
    MIV_T_NMT::MIVContainerBaseGeneric profile(made, true);
    CGRVColorSpace space(profile, c.alpha, false, false, false, false);
    EXPECT_EQ(space.GetFamily(), c.family);
    EXPECT_EQ(space.NumComponents(), c.all);
    // One reference is this holder's and one the space's: the space needs its profile for as long
    // as it lives.
    EXPECT_EQ(MIVBrokerTestContainerRefs(profile.Container()), 2);
  }
  MIVContainerHandle made = nullptr;
  ASSERT_EQ(GRVStandInNewColorProfile(&made, kGRVCsCMYK), nullptr);
  MIV_T_NMT::MIVContainerBaseGeneric profile(made, true);
  CGRVColorSpace cmyk(profile, false, false, false, false, false);
  CGRVColorSpace rgb(kGRVCsRGB, false, true, false, false, false);
  // The same colour as in the device conversion table, and the same expected result: a CMYK
  // profile changes nothing in the arithmetic here.
  const float in[4] = {0.5f, 0.25f, 0, 0.5f};
  float out[3] = {};
  cmyk.ConvertOneColor(rgb, in, out, nullptr);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.375f);
  EXPECT_FLOAT_EQ(out[2], 0.5f);
  // A colour space is no profile.
  EXPECT_THROW(CGRVColorSpace(rgb, false, false, false, false, false), CMIVError);
}

TEST_F(GraphicsEngineColor, IndexedSpacesLookTheirColoursUpInTheHostsTable) {
  const float table[3 * 3] = {1, 0, 0, 0, 0.5f, 0, 0, 0, 1};
  // Zero is the answer for a table that could not be made, so it is ruled out before the palette
  // is used.
  const uint32_t palette = GRVStandInNewPalette(3, 3, table);
  ASSERT_NE(palette, 0u);
  CGRVColorSpace rgb(kGRVCsRGB, false, true, false, false, false);
  // Asks for three colours, as many as the table has, with rgb as the space its rows are written
  // in.
  CGRVColorSpace indexed(rgb, 3, palette, 4, 0x100);
  EXPECT_EQ(indexed.GetFamily(), kGRVCsIndexed);
  // A pixel in an indexed space is one number, the index, however many components the base space
  // has.
  EXPECT_EQ(indexed.NumColorComponents(), 1);
  // The indexed space holds a reference to its base, since a lookup yields a colour in that space.
  EXPECT_EQ(MIVBrokerTestContainerRefs(rgb.Container()), 2);
  // Index 1 picks the second row, table[3] to table[5], which is {0, 0.5, 0}. The base and the
  // destination are both RGB, so the row comes out unchanged.
  const float index = 1;
  float out[3] = {};
  indexed.ConvertOneColor(rgb, &index, out, nullptr);
  EXPECT_FLOAT_EQ(out[0], 0);
  EXPECT_FLOAT_EQ(out[1], 0.5f);
  EXPECT_FLOAT_EQ(out[2], 0);
  CGRVColorSpace gray(kGRVCsGray, false, true, false, false, false);
  EXPECT_THROW(CGRVColorSpace(gray, 3, palette, 1, 0), CMIVError);     // rows of three
  EXPECT_THROW(CGRVColorSpace(rgb, 4, palette, 4, 0), CMIVError);      // more than the table
  EXPECT_THROW(CGRVColorSpace(rgb, 3, palette + 1, 4, 0), CMIVError);  // no such table
  // Sizes the helper does not accept give 0 instead of an exception.
  EXPECT_EQ(GRVStandInNewPalette(2, 3, table), 0u);
}

}  // namespace
