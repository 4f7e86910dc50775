// Resources embedded at build time, found through the module handle.
#include <gtest/gtest.h>

#include <string>

#include "platform/mox/resources.h"
#include "platform/win/resources.h"

namespace {

std::string Text(const WinResource* r) { return r ? std::string(reinterpret_cast<const char*>(r->data), r->size) : "<none>"; }

TEST(WinResources, FindsEmbeddedFilesByNameNumberAndLanguage) {
  char error[256];
  WinModuleH module = WinLoadLibrary(WIN_FIXTURE_PATH, error, sizeof error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(*static_cast<int32_t*>(WinGetProcAddress(module, "fixture_attach_count")), 1);  // DllMain ran
  EXPECT_EQ(Text(WinFindResource(module, "txt", "greeting", 0, 1033)), "Hello, resources.\n");
  // Type and name match whatever their case, and 1031 selects the German text.
  EXPECT_EQ(Text(WinFindResource(module, "TXT", "Greeting", 0, 1031)), "Hallo, Ressourcen.\n");
  EXPECT_EQ(Text(WinFindResource(module, "txt", "greeting", 0, 1036)), "Hello, resources.\n");  // English stands in
  // A resource known by number is asked for with a null name.
  const WinResource* empty = WinFindResource(module, "LSTR", nullptr, 5031, 1041);
  ASSERT_NE(empty, nullptr);  // neutral
  EXPECT_EQ(empty->size, 0u);
  EXPECT_EQ(WinFindResource(module, "txt", "missing", 0, 1033), nullptr);
  EXPECT_EQ(WinFindResource(module, "LSTR", nullptr, 5032, 0), nullptr);

  // Filled beforehand, so that the failed lookup below is seen to empty the vector.
  std::vector<unsigned char> bytes = {1, 2, 3};
  moxui::utility::OS_ResourceManager manager(module);
  EXPECT_TRUE(manager.GetBinary(u"greeting", u"txt", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hello, resources.\n");
  EXPECT_FALSE(manager.GetBinary(u"nothing", u"txt", bytes));
  EXPECT_TRUE(bytes.empty());
  WinFreeLibrary(module);
}

TEST(WinResources, AModuleThatCannotBeLoadedSaysWhy) {
  char error[256] = "";
  EXPECT_EQ(WinLoadLibrary("/nonexistent/module.so", error, sizeof error), nullptr);
  EXPECT_NE(std::string(error).find("module.so"), std::string::npos);
}

}  // namespace
