/*
 * Fills gStringCache in this process from the resources of the plug-in's module, and takes the
 * steps back in the destructor.
 */
#include "tests/plugin/support/plugin_strings.h"

#include <gtest/gtest.h>

#include "platform/tessary/host/resource_files.h"
#include "platform/tessary/mod_q.h"
#include "plugin/localized_strings.h"

namespace pelagon::testing {

PluginStrings::PluginStrings() {
  char error[256] = {};
  module_ = WinLoadLibrary(PELAGON_PLUGIN_PATH, error, sizeof error);
  EXPECT_NE(module_, nullptr) << error;
  if (!module_) return;
  tessary::host::RegisterLoadedModule(module_);
  // The resource file is open only while the strings are registered.
  const int16_t ref = tessary::host::OpenResourceFile(module_);
  EXPECT_EQ(Q_ZRegisterLStrCache(&gStringCache, kLStrResourceId), 0);
  tessary::host::CloseResourceFile(ref);
}

PluginStrings::~PluginStrings() {
  // After a failed load nothing was registered, so there is nothing to undo.
  if (!module_) return;
  Q_ZUnregisterLStrCache(&gStringCache);
  tessary::host::UnregisterLoadedModule(module_);
  WinFreeLibrary(module_);
}

}  // namespace pelagon::testing
