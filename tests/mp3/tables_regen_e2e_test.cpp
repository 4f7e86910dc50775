// The checked-in tables are what the generator makes from the shared data file today.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the table generator into a temporary directory and compares its two output files byte for
// byte with the checked-in ones, reading them in binary so that line endings count.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LayerTablesRegeneration, MatchesCheckedInFiles) {
  const fs::path repo = PELAGON_SOURCE_DIR;
  const fs::path data = repo.parent_path() / "shared" / "data" / "layer3-tables.json";
  // Without the data file there is nothing to regenerate from, so the test is skipped, not failed.
  if (!fs::exists(data)) GTEST_SKIP() << "no data file at " << data;
  // The process id keeps concurrent runs from sharing a directory.
  const fs::path out = fs::temp_directory_path() / ("pelagon_tables_" + std::to_string(::getpid()));
  fs::create_directories(out);
  const std::string cmd = "/usr/bin/python3 '" + (repo / "mp3/core/tables/gen_tables.py").string() + "' '" +
                          data.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* name : {"layer3_tables.h", "layer3_tables.cpp"}) {
    EXPECT_EQ(read_file(out / name), read_file(repo / "mp3/core/tables" / name)) << name;
  }
  fs::remove_all(out);
}

}  // namespace
