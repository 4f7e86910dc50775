/*
 * Keeps settings in memory as sections of keys and values, and mirrors them to one text file. Open
 * replaces the map with what Parse reads, Get answers from memory, and Set changes the map and has
 * Write store all of it again through Serialise. Parse undoes what Escape does, so line breaks and
 * separators survive the round trip. The process shares one Preferences object and one record of
 * the first failed write.
 */
#include "platform/tessary/host/preferences.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files/replacing_file.h"
#include "platform/tessary/host_control.h"

namespace tessary::host {

Preferences& Prefs() {
  static Preferences prefs;
  return prefs;
}

FileFailure& SettingsFailures() {
  static FileFailure first;
  return first;
}

// Keys and section names need more escapes than values: a=b is written a\=b as a key but stays a=b
// as a value, because Parse splits at the first unescaped "=". Escaping "#" and "[" keeps a key
// from being read as a comment or a section line.
std::string Preferences::Escape(const std::string& text, bool is_key) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (is_key && (c == '=' || c == ']' || c == '[' || c == '#')) out += std::string("\\") + c;
    else out += c;
  }
  return out;
}

namespace {

// Reads up to an unescaped stop character; returns false on a bad escape.
bool Unescape(const std::string& line, size_t& pos, char stop, std::string& out) {
  // Also ends, with true, when the line runs out before the stop character; callers compare pos
  // with the line's size to tell the two apart.
  while (pos < line.size() && line[pos] != stop) {
    char c = line[pos++];
    if (c == '\\') {
      if (pos >= line.size()) return false;
      const char e = line[pos++];
      if (e == 'n') c = '\n';
      else if (e == 'r') c = '\r';
      else if (e == '\\' || e == '=' || e == ']' || e == '[' || e == '#') c = e;
      else return false;
    }
    out += c;
  }
  return true;
}

}  // namespace

std::map<std::string, std::map<std::string, std::string>> Preferences::Parse(const std::string& text,
                                                                           const std::string& file) {
  std::map<std::string, std::map<std::string, std::string>> data;
  std::istringstream in(text);
  std::string line, section;
  bool have_section = false;
  int number = 0;
  auto fail = [&](const std::string& what) {
    throw std::runtime_error(file + ": line " + std::to_string(number) + ": " + what);
  };
  while (std::getline(in, line)) {
    ++number;
    // Drops the carriage return of a CRLF line end. One that belongs to a value is not lost, as
    // Escape writes it as a backslash and r.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t pos = 0;
    if (line[0] == '[') {
      pos = 1;
      section.clear();
      // The closing bracket must be the last character: for "[a]x" pos stops at 2 while the last
      // index is 3, so the line is refused.
      if (!Unescape(line, pos, ']', section) || pos != line.size() - 1) fail("a section line is \"[name]\"");
      have_section = true;
      // Makes the entry even if no key follows, so an empty section is still there when the file
      // is rewritten.
      data[section];
      continue;
    }
    if (!have_section) fail("a key before the first section");
    std::string key, value;
    // The line a\=b=c=d gives the key a=b and the value c=d.
    if (!Unescape(line, pos, '=', key) || pos >= line.size()) fail("a setting line is \"key=value\"");
    ++pos;
    if (!Unescape(line, pos, '\0', value)) fail("a bad escape in a value");
    // A repeated key takes its last value, and a repeated section adds to the earlier one.
    data[section][key] = value;
  }
  return data;
}

// The maps are sorted, so the output order does not depend on the order of changes. Comments in a
// file that was read are not kept, since Parse skips them.
std::string Preferences::Serialise(const std::map<std::string, std::map<std::string, std::string>>& data) {
  std::string out = "# Tessary preferences, written by the host.\n";
  for (const auto& [section, keys] : data) {
    out += "[" + Escape(section, true) + "]\n";
    for (const auto& [key, value] : keys) out += Escape(key, true) + "=" + Escape(value, false) + "\n";
  }
  return out;
}

void Preferences::Open(const std::string& path) {
  path_ = path;
  data_.clear();
  // A device or a pipe holds no settings to read: /dev/null is read as it is, one that never ends
  // (/dev/zero) or waits for a writer is not read at all.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (std::filesystem::exists(path, ec)) throw std::runtime_error(path + ": the preferences file cannot be read");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  data_ = Parse(text.str(), path);
}

std::optional<std::string> Preferences::Get(const std::string& section, const std::string& key) const {
  auto s = data_.find(section);
  if (s == data_.end()) return std::nullopt;
  auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

int Preferences::Set(const std::string& section, const std::string& key, const std::string& value) {
  data_[section][key] = value;
  const int error = Write();
  // An empty path means no failure is recorded yet. Write returns 0 when path_ is empty, so a
  // recorded failure has a path.
  if (error && SettingsFailures().path.empty())
    SettingsFailures() = FileFailure{path_, "write", files::ReasonText(error)};
  return error;
}

int Preferences::Write() const {
  if (path_.empty()) return 0;  // a host without a preferences file keeps them for this run only
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path_);
  // The result in ec is not looked at: if the folder is still missing, creating the file below
  // fails and supplies the error.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  files::Replacement replacement;
  int error = files::BeginReplacement(path_, &replacement);
  if (error) return error;
  const std::string text = Serialise(data_);
  if (std::FILE* out = std::fopen(replacement.Written().c_str(), "wb")) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) error = errno;
    // Closing flushes the buffer, so a full disk may show only here. An earlier error is kept.
    if (std::fclose(out) != 0 && !error) error = errno;
  } else {
    error = errno;
  }
  // The new file takes the old one's place only after both write and close succeeded; a failed
  // commit is discarded too.
  if (!error) error = files::CommitReplacement(replacement);
  if (error) files::DiscardReplacement(replacement);
  return error;
}

}  // namespace tessary::host

namespace tessary {

void SetPreferencesFile(const std::string& path) { host::Prefs().Open(path); }

FileFailure SettingsFailure() { return host::SettingsFailures(); }
void ClearSettingsFailure() { host::SettingsFailures() = FileFailure{}; }

std::string DefaultPreferencesFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // Only an absolute path is taken. A relative or empty one falls back to HOME, and without HOME
  // to .config in the current folder.
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/tessary/preferences.ini";
}

}  // namespace tessary
