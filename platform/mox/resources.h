// moxui::utility: a module's resources as byte vectors.
#pragma once

#include <string>
#include <vector>

#include "platform/win/module.h"

namespace moxui::utility {

class OS_ResourceManager {
 public:
  explicit OS_ResourceManager(WinModuleH module) : module_(module) {}
  // Replaces bytes with the resource of that name and type (English, else neutral); false, bytes
  // left empty, when the module has none.
  bool GetBinary(const std::u16string& name, const std::u16string& type, std::vector<unsigned char>& bytes) const;

 private:
  WinModuleH module_;
};

}  // namespace moxui::utility
