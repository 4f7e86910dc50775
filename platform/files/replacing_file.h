// Replacing a file whole: write the new contents beside it under a temporary name, then rename. See
// README.md. Results are errno values (0 on success), so that callers can name the system's reason.
#pragma once

#include <cstdint>
#include <string>

namespace files {

struct Replacement {
  std::string target;     // the file that the commit replaces (a symbolic link followed)
  std::string temporary;  // where the bytes go until the commit; empty when written in place
  int64_t transient = 0;  // the temporary file's registration (transient_files.h)
  bool InPlace() const { return temporary.empty(); }
  const std::string& Written() const { return InPlace() ? target : temporary; }
};

// Makes the file to write for `path`: a new empty file created exclusively beside the target, with
// the mode of the file it will replace (a new file gets 0666 less the umask). A target that is no
// regular file is checked to be writable and written in place. EISDIR for a folder. Until the
// commit or the discard, the temporary file goes should the process be ended by a signal.
int BeginReplacement(const std::string& path, Replacement* replacement);
// Renames the written file over the target; in place there is nothing to do.
int CommitReplacement(const Replacement& replacement);
// Removes the temporary file (never the target); in place nothing is removed.
void DiscardReplacement(const Replacement& replacement);

// The system's reason for an errno value, as a message goes on: "no space left on device".
std::string ReasonText(int error);

}  // namespace files
