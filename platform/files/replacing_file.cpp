#include "platform/files/replacing_file.h"

#include "platform/files/transient_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace files {
namespace {

namespace fs = std::filesystem;

// The file a write to `path` is meant for: a symbolic link leads to its file, also when that file
// does not exist yet (a dangling link is made good, not replaced).
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  if (!ec) return resolved.string();
  const fs::path link(path);
  const fs::path to = fs::read_symlink(link, ec);
  if (ec) return path;
  return (to.is_absolute() ? to : link.parent_path() / to).lexically_normal().string();
}

// A name no other writer picks: the process, a counter and random bits, beside the target. Hidden,
// and marked as what it is, should a crash ever leave one behind.
std::string TemporaryName(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  char tag[48];
  std::snprintf(tag, sizeof tag, ".%ld-%u-%08x.part", static_cast<long>(getpid()), counter.fetch_add(1),
                seed ^ static_cast<unsigned>(std::random_device{}()));
  // Short enough for any file system's name limit, whatever the target's name.
  const std::string name = target.filename().string().substr(0, 160);
  return (target.parent_path() / ("." + name + tag)).string();
}

}  // namespace

int BeginReplacement(const std::string& path, Replacement* replacement) {
  *replacement = Replacement{};
  const std::string target = ResolveTarget(path);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && S_ISDIR(st.st_mode)) return EISDIR;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe takes the bytes itself; renaming over it would remove it.
    if (access(target.c_str(), W_OK) != 0) return errno;
    replacement->target = target;
    return 0;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName(target);
    int fd;
    int64_t transient;
    {
      // Made and registered as one step: a signal between the two would leave the file behind.
      const EndingSignalsHeld held;
      fd = open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return errno;
      }
      transient = AddTransient(temporary);
    }
    // The new file takes the place of the old one, so it keeps the old one's permissions.
    const int mode_error = exists && fchmod(fd, st.st_mode & 07777) != 0 ? errno : 0;
    close(fd);
    if (mode_error) {
      unlink(temporary.c_str());
      DropTransient(transient);
      return mode_error;
    }
    replacement->target = target;
    replacement->temporary = temporary;
    replacement->transient = transient;
    return 0;
  }
  return EEXIST;
}

int CommitReplacement(const Replacement& replacement) {
  if (replacement.InPlace()) return 0;
  if (std::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) return errno;
  DropTransient(replacement.transient);
  return 0;
}

void DiscardReplacement(const Replacement& replacement) {
  if (replacement.InPlace()) return;
  unlink(replacement.temporary.c_str());
  DropTransient(replacement.transient);
}

std::string ReasonText(int error) {
  std::string text = std::strerror(error);
  // The system's text starts a sentence; here it goes on one.
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z')) text[0] += 'a' - 'A';
  return text;
}

}  // namespace files
