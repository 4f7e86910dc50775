// Runs a program for a test: arguments, extra environment, working folder; collects its output.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessary::testing {

struct ProgramResult {
  int exit_code = -1;
  std::string out, err;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& cwd);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
// Every entry below a folder by its relative path: a file's contents, a link's "-> target", a
// folder's name with "/" and "". Equal before and after a run: the run left the folder as it was.
std::map<std::string, std::string> FolderContents(const std::string& folder);

}  // namespace tessary::testing
