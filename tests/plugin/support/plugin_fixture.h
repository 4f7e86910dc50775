// The exporter plug-in loaded into the host stand-in in this process, with a small project, a
// preferences file and a scripted user, and helpers to run its command.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/mox/scripted_user.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/plugin_host.h"
#include "tests/app/support/run_program.h"

namespace pelagon::testing {

// A composition "Clip" of 64x48 at 4 frames per second whose work area lasts `seconds`, with
// the given layers (JSON array text).
std::string ProjectJson(double seconds, const std::string& layers = "[]", const std::string& name = "Clip");

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void LoadProject(const std::string& json);
  // Loads and starts the plug-in; the result of its entry.
  QXErr StartPlugin();
  // Chooses the export command with `output` as the save dialog's answer.
  tessary::CommandOutcome RunExport(const std::string& output, const moxlyt::UserScript& user = OkUser());
  static moxlyt::UserScript OkUser();
  std::string File(const std::string& name) const { return dir_.File(name); }
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void WritePrefs(const std::string& text) const;

  tessary::testing::TempFolder dir_;
  std::unique_ptr<tessary::LoadedPlugin> plugin_;
  tessary::LiveCounts before_;
  std::string cwd_;
};

}  // namespace pelagon::testing
