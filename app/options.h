// The command line of `tessary`.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/render_run.h"

namespace tessary::app {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExportOptions {
  std::string project;
  std::string comp;                 // empty: the first composition
  std::string output;               // empty: the composition's name plus ".swf" in the current folder
  std::string plugin;               // empty: ../lib/libpelagon.so beside the program
  std::string prefs;                // empty: the default preferences file
  bool quiet = false;
  bool cancel = false;
  // Each set only when given: the dialog keeps what the stored settings put there otherwise.
  std::optional<bool> ignore_unsupported;
  std::optional<int> jpeg_quality;
  std::optional<bool> audio;
  std::optional<int> sample_rate;   // 11025, 22050 or 44100
  std::optional<bool> stereo;
  std::optional<int> bit_rate_kbps; // 0: Auto
  std::optional<bool> loop;
  bool prevent_import = false, object_names = false, web_links = false, flatten = false;
};

struct Command {
  enum Kind { kHelp, kExport, kRender } kind = kHelp;
  ExportOptions options;
  RenderOptions render;
};

// Throws UsageError with a message that says what is wrong.
Command ParseCommandLine(const std::vector<std::string>& args);
const char* HelpText();

}  // namespace tessary::app
