// The preferences file behind the Persistent Data suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/host/preferences.h"
#include "platform/tessary/host_control.h"

namespace {

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("tessary-prefs-") + std::to_string(getpid()) + name)).string();
}

TEST(Preferences, RoundTripKeepsEveryCharacter) {
  // Each text holds characters that the file's own syntax uses: brackets, an equals sign, a hash,
  // a line break, a carriage return and a backslash. Without escaping, the key "key=with]equals#"
  // would be cut at its first equals sign. The empty value must come back as a stored key, because
  // map equality tells an empty entry from an absent one.
  std::map<std::string, std::map<std::string, std::string>> data = {
      {"KRVNPelagon", {{"Dialog Options", "63"}, {"SWF File Creator", "WXYZ"}}},
      {"odd [section] = name", {{"key=with]equals#", "line\nbreak\\back\r"}, {"empty", ""}}},
  };
  const std::string text = tessary::host::Preferences::Serialise(data);
  EXPECT_EQ(tessary::host::Preferences::Parse(text, "test"), data);
}

TEST(Preferences, MalformedFilesNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"key=1\n", "test: line 1: a key before the first section"},
      {"[s]\nno equals sign\n", "test: line 2: a setting line is \"key=value\""},
      {"[s\n", "test: line 1: a section line is \"[name]\""},
      {"[s]\nk=bad \\q escape\n", "test: line 2: a bad escape in a value"},
  };
  for (const Case& c : cases) {
    try {
      tessary::host::Preferences::Parse(c.text, "test");
      // Reached when Parse accepts the text; without this line a malformed file that raised
      // nothing would pass the test.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(Preferences, PersistentDataSuiteStoresInTheFileAcrossOpenings) {
  const std::string path = TempPath("a.ini");
  std::filesystem::remove(path);
  tessary::SetPreferencesFile(path);
  const void* raw = nullptr;
  ASSERT_EQ(tessary::BasicSuite()->AcquireSuite(QXGP_PERSISTENT_DATA_SUITE, 1, &raw), 0);
  const auto* pd = static_cast<const QXGP_PersistentDataSuite1*>(raw);
  QXGP_PersistentBlobH blob;
  ASSERT_EQ(pd->GetApplicationBlob(&blob), 0);
  char buf[256];
  uint32_t size = 0;
  ASSERT_EQ(pd->GetString(blob, "KRVNPelagon", "Dialog JPEG Quality", "5", sizeof buf, buf, &size), 0);
  EXPECT_STREQ(buf, "5");  // the default when nothing is stored
  // The size counts the terminator: "5" takes one byte and its zero another.
  EXPECT_EQ(size, 2u);
  EXPECT_FALSE(std::filesystem::exists(path));  // reading writes nothing
  ASSERT_EQ(pd->SetString(blob, "KRVNPelagon", "Dialog JPEG Quality", "9"), 0);
  ASSERT_EQ(pd->SetString(blob, "KRVNPelagon", "SWF File Creator", "a longer text"), 0);

  // The path is the same as before, so the value "9" has to come from what the two SetString calls
  // stored. The blob obtained earlier is still used afterwards.
  tessary::SetPreferencesFile(path);  // as a later run of the host
  ASSERT_EQ(pd->GetString(blob, "KRVNPelagon", "Dialog JPEG Quality", "5", sizeof buf, buf, nullptr), 0);
  EXPECT_STREQ(buf, "9");
  // Five bytes hold "a lo" and the terminator. The call reports the short buffer yet leaves a
  // terminated prefix, and size gives the full need: 13 characters plus one, not the bytes copied.
  char small[5];
  EXPECT_EQ(pd->GetString(blob, "KRVNPelagon", "SWF File Creator", "", sizeof small, small, &size), QX_ERR_BUFFER);
  EXPECT_STREQ(small, "a lo");
  EXPECT_EQ(size, 14u);
  // The address of a local variable stands for a blob that the suite never handed out.
  int other;
  EXPECT_EQ(pd->GetString(reinterpret_cast<QXGP_PersistentBlobH>(&other), "s", "k", "", sizeof buf, buf, nullptr),
            QX_ERR_PARAMETER);
  tessary::BasicSuite()->ReleaseSuite(QXGP_PERSISTENT_DATA_SUITE, 1);
  std::filesystem::remove(path);
  // The path is process-wide state, so the temporary file's name must not stay set for later
  // tests.
  tessary::SetPreferencesFile("");
}

TEST(Preferences, DefaultFileFollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // The values are copied because setenv may overwrite or move the text that getenv pointed to.
  const std::string keep = saved ? saved : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(tessary::DefaultPreferencesFile(), "/somewhere/config/tessary/preferences.ini");
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(tessary::DefaultPreferencesFile(), "/home/someone/.config/tessary/preferences.ini");
  // A variable that was unset is removed again rather than set to an empty text, since the two are
  // different states.
  if (saved) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", home.c_str(), 1);
}

}  // namespace
