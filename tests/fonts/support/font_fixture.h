// The font client started through TL4CLInit, a DejaVu Sans font, and a check that every test
// leaves the broker and the font engine with the objects they had before it.
#pragma once

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/broker/miv_types.h"

struct ObjectCounts {
  int32_t containers, blocks, atoms, errors, buffers, engineObjects;
  static ObjectCounts Now();
  bool operator==(const ObjectCounts&) const = default;
};
void PrintTo(const ObjectCounts& c, std::ostream* os);

// Path of DejaVu Sans as the font engine finds it.
std::string DejaVuSansPath();

// The bytes of a font value by key (TLGetValueSize, then TLGetValue); empty when it has none.
std::vector<unsigned char> FontValueBytes(MIVContainerHandle font, const char* key);

class FontClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  MIVContainerHandle font_ = nullptr;  // DejaVu Sans, released in TearDown
  ObjectCounts before_{};
};

// The same face opened by FreeType itself, for expected values.
class FreeTypeFace {
 public:
  FreeTypeFace();
  ~FreeTypeFace();
  FT_Face face = nullptr;

 private:
  FT_Library library_ = nullptr;
};
