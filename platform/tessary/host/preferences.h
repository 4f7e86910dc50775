// The host's persistent data: sections of key/value texts kept in one preferences file that
// lasts between runs. Format: "[section]" lines, then "key=value" lines; a backslash escapes
// "\", "=", "]" and stands before n and r for line breaks. Every change rewrites the whole file
// through a temporary file and a rename (platform/files), so a crash never leaves half a file.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/tessary/host_control.h"

namespace tessary::host {

class Preferences {
 public:
  // Reads path (a missing file holds nothing). Throws std::runtime_error naming the file and
  // the line when it is malformed.
  void Open(const std::string& path);
  const std::string& path() const { return path_; }
  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  // Stores and writes the file; the errno value of a failure to write it (the value is kept in
  // memory), else 0. The first failure is kept for the host's side (SettingsFailure).
  int Set(const std::string& section, const std::string& key, const std::string& value);

  static std::string Escape(const std::string& text, bool is_key);
  static std::string Serialise(const std::map<std::string, std::map<std::string, std::string>>& data);
  static std::map<std::string, std::map<std::string, std::string>> Parse(const std::string& text,
                                                                        const std::string& file_for_messages);

 private:
  int Write() const;
  std::string path_;
  std::map<std::string, std::map<std::string, std::string>> data_;
};

Preferences& Prefs();
// The first failure to write the preferences file since the last ClearSettingsFailure.
FileFailure& SettingsFailures();

}  // namespace tessary::host
