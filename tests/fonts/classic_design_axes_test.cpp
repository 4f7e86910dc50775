// Design axes and installed instances of an installed variable font (Inter), read through the
// font values by key and checked against FreeType's own reading of the file and against the
// instance styles fontconfig lists.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/classic/tl_font_calls.h"
#include "fonts/client/tl_holders.h"
#include "platform/broker/tl_stand_in.h"
#include "tests/fonts/support/font_fixture.h"

namespace {

// Compares what the engine reports about a variable font with what FreeType reads from the same
// file. The fixture opens that file twice, as the engine font variable_ and as a FreeType face
// with its axis data in var_. The tests fetch font values as raw bytes, pick elements out with At,
// and convert FreeType's numbers with Fixed before comparing. The last test also expects the
// variable font's keys to have size 0 on a font without axes.
class ClassicDesignAxes : public FontClientTest {
 protected:
  // The steps depend on each other, so each is asserted and the first failure ends the setup. What
  // was not reached stays null, which TearDown relies on.
  void SetUp() override {
    FontClientTest::SetUp();
    char path[1024] = {};
    ASSERT_EQ(TLStandInFindFontFile("Inter", "Regular", path, sizeof path), 1)
        << "the variable font Inter is installed (scripts/packages/fonts.txt)";
    path_ = path;
    ASSERT_EQ(TLStandInNewFontFromFile(path, 0, &variable_), nullptr);
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    ASSERT_EQ(FT_New_Face(library_, path, 0, &face_), 0);
    ASSERT_EQ(FT_Get_MM_Var(face_, &var_), 0);
  }
  void TearDown() override {
    // Freed in reverse order: the axis data needs the library to free it, and the face must go
    // before the library that owns it. The engine font is released before the base fixture is torn
    // down.
    if (var_) FT_Done_MM_Var(library_, var_);
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
    if (variable_) tl_client::TLRelease(variable_);
    FontClientTest::TearDown();
  }
  // The index counts elements of T, not bytes. An index past the end gives zero or null, so a
  // value that is too short fails a comparison and is not read beyond its end.
  template <typename T>
  static T At(const std::vector<unsigned char>& bytes, size_t index) {
    T v{};
    if ((index + 1) * sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + index * sizeof v, sizeof v);
    return v;
  }
  // Sends a 16.16 number through float, which keeps 24 significant bits. 700 * 65536 = 45875200
  // comes back unchanged, but 16777217 comes back as 16777216.
  static int32_t Fixed(FT_Fixed v) { return static_cast<int32_t>(static_cast<float>(v / 65536.0) * 65536.0); }

  std::string path_;
  MIVContainerHandle variable_ = nullptr;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  FT_MM_Var* var_ = nullptr;
};

TEST_F(ClassicDesignAxes, AxesLimitsAndDefaultsAreTheFontsOwn) {
  const auto axes = static_cast<int32_t>(var_->num_axis);
  ASSERT_GT(axes, 0);
  int32_t count = -1;
  ASSERT_EQ(TLGetValue(variable_, "numdesignaxes", &count, sizeof count), 1);
  EXPECT_EQ(count, axes);
  const std::vector<unsigned char> names = FontValueBytes(variable_, "designaxes");
  ASSERT_EQ(names.size(), axes * sizeof(const char*));
  const std::vector<unsigned char> limits = FontValueBytes(variable_, "designaxeslimits");
  // Each axis takes two numbers, its minimum and then its maximum, so axis 1 is at indices 2 and
  // 3.
  ASSERT_EQ(limits.size(), 2 * axes * sizeof(int32_t));
  const std::vector<unsigned char> defaults = FontValueBytes(variable_, "defaultdesignvector");
  ASSERT_EQ(defaults.size(), axes * sizeof(int32_t));
  bool weight = false;
  for (int32_t a = 0; a < axes; ++a) {
    const FT_Var_Axis& axis = var_->axis[a];
    // The two sides hold separate pointers, so the names are compared as text.
    EXPECT_STREQ(At<const char*>(names, a), axis.name) << a;
    EXPECT_EQ(At<int32_t>(limits, 2 * a), Fixed(axis.minimum)) << a;
    EXPECT_EQ(At<int32_t>(limits, 2 * a + 1), Fixed(axis.maximum)) << a;
    EXPECT_EQ(At<int32_t>(defaults, a), Fixed(axis.def)) << a;
    if (axis.tag == FT_MAKE_TAG('w', 'g', 'h', 't')) weight = true;
  }
  EXPECT_TRUE(weight);
}

// The named instances are the installed instances: as many as FreeType reads, with the styles
// fontconfig lists for the file, and Bold at weight 700.
TEST_F(ClassicDesignAxes, NamedInstancesAreTheInstalledInstances) {
  const auto axes = static_cast<int32_t>(var_->num_axis);
  const auto instances = static_cast<int32_t>(var_->num_namedstyles);
  ASSERT_GT(instances, 1);
  const std::vector<unsigned char> vectors = FontValueBytes(variable_, "installedmminstances");
  // One leading word, then the coordinates of each instance in turn. With 2 axes and 9 instances
  // that is 1 + 18 = 19 words, and instance 3 starts at index 1 + 3 * 2 = 7.
  ASSERT_EQ(vectors.size(), (1 + axes * instances) * sizeof(int32_t));
  // The leading word counts the coordinates that follow, not the instances.
  EXPECT_EQ(At<int32_t>(vectors, 0), axes * instances);
  for (int32_t i = 0; i < instances; ++i)
    for (int32_t a = 0; a < axes; ++a)
      EXPECT_EQ(At<int32_t>(vectors, 1 + i * axes + a), Fixed(var_->namedstyle[i].coords[a])) << i;

  const std::vector<unsigned char> names = FontValueBytes(variable_, "installedmminstancenames");
  // One pointer more than there are instances, because a null ends the list.
  ASSERT_EQ(names.size(), (instances + 1) * sizeof(const char*));
  EXPECT_EQ(At<const char*>(names, instances), nullptr);
  int32_t weightAxis = -1;
  for (int32_t a = 0; a < axes; ++a)
    if (var_->axis[a].tag == FT_MAKE_TAG('w', 'g', 'h', 't')) weightAxis = a;
  // Stops here if the font has no weight axis, since -1 would make the index used for Bold below
  // point at the wrong word.
  ASSERT_GE(weightAxis, 0);
  bool bold = false, thin = false;
  for (int32_t i = 0; i < instances; ++i) {
    const char* name = At<const char*>(names, i);
    ASSERT_NE(name, nullptr) << i;
    // The whole name must match, so a style such as "Bold Italic" is not taken for Bold.
    if (std::strcmp(name, "Bold") == 0) {
      bold = true;
      // 700 in 16.16 fixed point, which is 45875200. Fixed is not needed, because a whole number
      // this size is exact in float.
      EXPECT_EQ(At<int32_t>(vectors, 1 + i * axes + weightAxis), 700 << 16);
    }
    if (std::strcmp(name, "Thin") == 0) thin = true;
  }
  EXPECT_TRUE(bold);
  EXPECT_TRUE(thin);

  // DejaVu is not variable: none of it.
  for (const char* key : {"installedmminstances", "installedmminstancenames", "designaxes"})
    EXPECT_EQ(TLGetValueSize(font_, key), 0u) << key;
}

}  // namespace
