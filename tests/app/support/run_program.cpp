/*
 * Gives tests a throwaway folder, a program run to its end, and files as strings. RunProgram is a
 * ChildProcess collected at once, and ChildProcess in turn keeps its output in a TempFolder and
 * reads it with ReadFile, so the two sources depend on each other.
 */
#include "tests/app/support/run_program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/app/support/child_process.h"

namespace tessary::testing {

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& cwd) {
  ChildProcess child(program, args, env, cwd);
  return child.Wait();
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the string must be writable and afterwards holds the
  // real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& name, const std::string& text) const {
  // Lets a name contain folders: "a/b.txt" first creates "a".
  std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
  std::ofstream(File(name), std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as "", the same as an empty one.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tessary::testing

namespace tessary::testing {

std::map<std::string, std::string> FolderContents(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    // Links are tested first because is_directory follows them and would list a link to a folder
    // as a folder.
    if (e.is_symlink()) contents[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) contents[name + "/"] = "";
    else contents[name] = ReadFile(e.path().string());
  }
  return contents;
}

}  // namespace tessary::testing
