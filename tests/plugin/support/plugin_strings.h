// The plug-in's own strings in this process, registered from its resources as its start-up does,
// for the lifetime of the object.
#pragma once

#include "platform/win/module.h"

namespace pelagon::testing {

class PluginStrings {
 public:
  PluginStrings();
  ~PluginStrings();
  PluginStrings(const PluginStrings&) = delete;
  PluginStrings& operator=(const PluginStrings&) = delete;

 private:
  WinModuleH module_ = nullptr;
};

}  // namespace pelagon::testing
