// A font client test with a new font set of the system's fonts of its own, disposed after it.
#pragma once

#include <string>

#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_font_calls.h"
#include "tests/fonts/support/font_fixture.h"

class FontSetTest : public FontClientTest {
 protected:
  void SetUp() override {
    FontClientTest::SetUp();
    set_ = TLNewFontSet();
    ASSERT_NE(set_, nullptr);
  }
  void TearDown() override {
    TLDisposeFontSet(set_);
    FontClientTest::TearDown();
  }
  // A text value of font, or "<none>" when it has none.
  std::string Text(MIVContainerHandle font, const char* key) {
    char buffer[256] = {};
    return TLGetValue(font, key, buffer, sizeof buffer) ? buffer : "<none>";
  }
  MIVContainerHandle set_ = nullptr;
};
