// The composer's engine helpers: a text object's glyphs as a shared buffer, constant paints.
#include <gtest/gtest.h>

#include <cstring>

#include "engines/core/container.h"
#include "engines/grv/grv_clients.h"
#include "engines/tl/tl_factories.h"
#include "fonts/composer/composer_support.h"
#include "fonts/composer/composer_text.h"
#include "platform/broker/miv_broker_test.h"
#include "tests/fonts/support/font_fixture.h"

namespace composer {
namespace {

class ComposerSupportTest : public FontClientTest {};

TEST_F(ComposerSupportTest, TextGlyphsReplaceTheHoldersBuffer) {
  const float matrix[6] = {10, 0, 0, 10, 3, 4};
  MIV_T_NMT::MIVContainerBaseGeneric text(NewGlyphText(font_, 36, matrix), true);
  SharedBufferHolder holder;
  TLTextRef(text.Container()).GetGlyphs(&holder);
  ASSERT_NE(holder.handle, nullptr);
  ASSERT_EQ(holder.size, 12u);
  uint32_t id = 0;
  float x = 1, y = 1;
  std::memcpy(&id, holder.data, 4);
  std::memcpy(&x, static_cast<const uint8_t*>(holder.data) + 4, 4);
  std::memcpy(&y, static_cast<const uint8_t*>(holder.data) + 8, 4);
  EXPECT_EQ(id, 36u);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  const int32_t buffers = MIVBrokerTestLiveSharedBuffers();
  TLTextRef(text.Container()).GetGlyphs(&holder);  // the same buffer again: nothing more is made
  EXPECT_EQ(MIVBrokerTestLiveSharedBuffers(), buffers);

  // A text without glyphs empties the holder and the holder's buffer is given back.
  TLObjectRef font_ref;
  font_ref.handle = font_;
  MIV_T_NMT::MIVContainerBaseGeneric empty(
      TLNewText(font_ref, matrix, TLSharedBufferRef{}, TLObjectRef{}, 0, nullptr, 0, 0, TLSharedBufferRef{},
                TLSharedBufferRef{}, 2, TLRecord3{{0, 15, 0}}),
      true);
  SharedBufferHolder kept;
  TLTextRef(text.Container()).GetGlyphs(&kept);
  text.Release();  // the holders keep the buffer alive on their own
  holder.Reset();
  EXPECT_EQ(MIVBrokerTestLiveSharedBuffers(), buffers);
  TLTextRef(empty.Container()).GetGlyphs(&kept);
  EXPECT_EQ(kept.handle, nullptr);
  EXPECT_EQ(kept.data, nullptr);
  EXPECT_EQ(kept.size, 0u);
  EXPECT_EQ(MIVBrokerTestLiveSharedBuffers(), buffers - 1);
}

TEST_F(ComposerSupportTest, ConstantPaintCarriesItsColour) {
  const MIV_T_NMT::CGRVColorSpace rgb(1, false, false, false, false, false);
  const float values[3] = {0.25f, 0.5f, 1};
  const CGRVConstantPaint paint(rgb.Container(), values);
  ASSERT_NE(paint.Container(), nullptr);
  const float* got = paint.GetConstantValues();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got[0], 0.25f);
  EXPECT_EQ(got[2], 1.0f);
}

}  // namespace
}  // namespace composer
