// Loads a project file (JSON, described in docs/project-format.md) into the project model.
// A bad file gives one LoadError whose text names the file, the place in it (a JSON pointer
// such as /items/2/layers/0/masks/1) and what is wrong; nothing of a bad file is kept.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/tessary/model/project.h"

namespace tessary::model {

class LoadError : public std::runtime_error {
 public:
  LoadError(const std::string& file, const std::string& place, const std::string& what);
  const std::string& place() const { return place_; }

 private:
  std::string place_;
};

struct LoadOptions {
  // Read image sizes and sound formats from the media files (and require them to exist).
  // Off only for fuzzing the file syntax, where media files stand in with made-up sizes.
  bool probe_media = true;
};

std::unique_ptr<Project> LoadProjectFile(const std::string& path, const LoadOptions& options = {});
// text: the file's contents; file: its path, for messages and as the base of relative paths.
std::unique_ptr<Project> LoadProjectText(const std::string& text, const std::string& file,
                                         const LoadOptions& options = {});

}  // namespace tessary::model
