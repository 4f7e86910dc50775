// Module STOR: file specs on the real file system, with a write buffer per open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/files/replacing_file.h"
#include "platform/files/transient_files.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host/live_objects.h"
#include "platform/tessary/host/resource_files.h"
#include "platform/tessary/host/stor_internal.h"
#include "platform/tessary/mod_stor.h"

// Works on files through specs, each a path that may have an open descriptor and a write buffer. A
// spec is made from a record, a folder and name, or the save dialog's answer; it is then created,
// opened, written or read, and closed. After a replacing create, the bytes go to the replacement's
// file, and a commit after the close puts them at the name. Writes gather in the buffer until
// Flush puts them at their file offset; reads, seeks and size queries on an open spec flush first.
// Failures, folder ids, recorded types and the write budget sit in one Books shared by all specs.
struct STOR_FileSpecOpaque {
  std::string path;                 // the name the caller gave
  bool folder = false;
  bool replacing = false;           // a replacement is pending: the bytes go to replacement.Written()
  bool damaged = false;             // a write to the pending replacement failed
  files::Replacement replacement;
  uint32_t type = 0, creator = 0;   // recorded for the name at the commit
  // Negative while the spec is closed. Create, commit and delete refuse a spec whose descriptor is
  // open.
  int fd = -1;
  int permission = 0;
  uint64_t pos = 0;                 // where the next byte goes or comes from
  uint64_t buffer_start = 0;        // file offset of buffer[0]
  // Holds one unbroken run of bytes that the file does not have yet, starting at buffer_start.
  std::vector<unsigned char> buffer;
  // Once set, it stays until the spec is closed, so further writes and flushes keep giving the
  // same error.
  QXErr deferred = QX_ERR_NONE;     // a write that failed while buffered, reported at the next call
  int64_t scratch = 0;              // a file made exclusively, removed should the process be ended
};

namespace {

namespace fs = std::filesystem;
using tessary::host::FileSpecs;

constexpr size_t kBufferSize = 64 * 1024;

struct Books {
  // Only grows, so an id once handed out keeps its meaning for the life of the process.
  std::vector<std::string> folders;                                // folder ids are index + 1
  std::map<std::string, std::pair<uint32_t, uint32_t>> recorded;   // path -> type, creator
  int64_t write_budget = -1;                                       // -1: unlimited
  tessary::SaveDialogAnswer answer;
  std::pair<std::string, std::string> last_dialog;
  std::vector<tessary::FileFailure> failures;
};

// Built at the first call, so it is ready even when another file's static initialiser gets here
// early.
Books& B() {
  static Books books;
  return books;
}

STOR_FileSpecOpaque* Find(STOR_FileSpecH spec) { return FileSpecs().Find(spec); }

// Where a spec's bytes are: its pending replacement's file, else the file at its name.
const std::string& FilePath(const STOR_FileSpecOpaque& s) { return s.replacing ? s.replacement.Written() : s.path; }

// Keeps the first failure of each file for the host to tell; later ones follow from it. Returns
// the host's code for it.
QXErr Failed(STOR_FileSpecOpaque& s, const char* action, const std::string& reason) {
  // The mark outlives the close, so a later STOR_CommitFile discards the partial bytes instead of
  // putting them at the name.
  if (s.replacing && std::strcmp(action, "create") != 0) s.damaged = true;
  auto& failures = B().failures;
  // Compared by the name the caller gave, so a pending replacement and its final file count as
  // one.
  if (std::none_of(failures.begin(), failures.end(), [&](const tessary::FileFailure& f) { return f.path == s.path; }))
    failures.push_back(tessary::FileFailure{s.path, action, reason});
  return QX_ERR_FILE;
}
QXErr Failed(STOR_FileSpecOpaque& s, const char* action, int error) {
  return Failed(s, action, files::ReasonText(error));
}

// A pipe takes bytes only in order, while the module writes at positions (a movie's header is
// filled in last); and opening one waits for a reader that may never come.
bool IsPipe(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a pipe counts as one. A path that does not exist gives false.
  return stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// May be called with nothing pending; it then only resets the fields.
void DropReplacement(STOR_FileSpecOpaque& s) {
  if (s.replacing) files::DiscardReplacement(s.replacement);
  s.replacing = false;
  s.damaged = false;
  s.replacement = files::Replacement{};
}

// The same folder text gets the same id: "/a" gives 1, "/b" gives 2, and "/a" again gives 1. Zero
// is left out so that STOR_New can refuse it as no folder.
uint32_t FolderId(const std::string& folder) {
  auto& f = B().folders;
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i] == folder) return static_cast<uint32_t>(i + 1);
  f.push_back(folder);
  return static_cast<uint32_t>(f.size());
}

// The file need not exist. The caller owns the new spec and gives it back through STOR_Dispose.
QXErr NewSpec(const std::string& path, bool folder, STOR_FileSpecH* spec) {
  auto* s = new (std::nothrow) STOR_FileSpecOpaque;
  if (!s) return QX_ERR_OUT_OF_MEMORY;
  // Tidies the text without looking at the disk: "out/./a/../b" becomes "out/b". Links are not
  // resolved here.
  s->path = fs::path(path).lexically_normal().string();
  s->folder = folder;
  *spec = FileSpecs().Add(s);
  return QX_ERR_NONE;
}

// Writes the buffer out; a failure is kept to be reported.
QXErr Flush(STOR_FileSpecOpaque& s) {
  // With nothing to write, an earlier failure still comes back.
  if (s.buffer.empty()) return s.deferred;
  size_t done = 0;
  while (done < s.buffer.size()) {
    size_t chunk = s.buffer.size() - done;
    // Lets a full disk be acted out. With a budget of 10 and 25 bytes buffered, the first pass
    // offers 10 bytes; once they are written the budget is 0, and the next pass fails with ENOSPC.
    if (B().write_budget >= 0) {
      if (B().write_budget == 0) {
        s.deferred = Failed(s, "write", ENOSPC);
        break;
      }
      chunk = std::min<size_t>(chunk, static_cast<size_t>(B().write_budget));
    }
    // The offset is given with each call, so the descriptor's own position plays no part, and a
    // short write resumes at buffer_start + done.
    const ssize_t n = pwrite(s.fd, s.buffer.data() + done, chunk, static_cast<off_t>(s.buffer_start + done));
    if (n < 0 && errno == EINTR) continue;
    // A result of zero is taken as a full disk; retrying it could loop without end.
    if (n <= 0) {
      s.deferred = Failed(s, "write", n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(n);
    if (B().write_budget >= 0) B().write_budget -= n;
  }
  // Emptied after a failure too: the unwritten bytes are given up, and the deferred error keeps
  // later writes from going on as if they had arrived.
  s.buffer.clear();
  return s.deferred;
}

// A null spec counts as one that is not open. Permission is tested by bit against what STOR_Open
// stored.
QXErr CheckOpen(STOR_FileSpecOpaque* s, bool writing) {
  if (!s || s->fd < 0) return QX_ERR_PARAMETER;
  if (writing && !(s->permission & STOR_PERM_WRITE)) return QX_ERR_PARAMETER;
  if (!writing && !(s->permission & STOR_PERM_READ)) return QX_ERR_PARAMETER;
  return QX_ERR_NONE;
}

// Success may mean only that the bytes are buffered; a disk error can surface at a later call, at
// the latest in STOR_Close.
QXErr Write(STOR_FileSpecOpaque& s, const unsigned char* bytes, size_t count) {
  if (s.deferred) return s.deferred;
  while (count > 0) {
    // Bytes that do not continue the buffered run must not join it, or they would land at the
    // wrong offset.
    if (!s.buffer.empty() && s.pos != s.buffer_start + s.buffer.size())
      if (QXErr err = Flush(s)) return err;
    if (s.buffer.empty()) s.buffer_start = s.pos;
    // With 65,000 bytes buffered and 1,000 to add, the first pass takes 536 and fills the buffer;
    // after the flush the second pass starts a new run with the other 464.
    const size_t n = std::min(count, kBufferSize - s.buffer.size());
    s.buffer.insert(s.buffer.end(), bytes, bytes + n);
    s.pos += n;
    bytes += n;
    count -= n;
    // A full buffer is emptied at once, which leaves room for at least one byte on the next pass
    // and keeps the loop moving.
    if (s.buffer.size() == kBufferSize)
      if (QXErr err = Flush(s)) return err;
  }
  return QX_ERR_NONE;
}

// The key is the path with its links resolved, and the part that does not exist may stay as text,
// so different spellings of one file share an entry.
void Record(const std::string& path, uint32_t type, uint32_t creator) {
  B().recorded[fs::weakly_canonical(path).string()] = {type, creator};
}

// Kept beside the data where the file system allows, so that other tools can see them (they
// travel with the file when a replacement is put in place).
void RecordAttributes(const std::string& path, uint32_t type, uint32_t creator) {
  // Highest byte first: 0x54455854 is stored as the bytes 54 45 58 54, whatever the machine's byte
  // order.
  const char t[4] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                     static_cast<char>(type)};
  const char c[4] = {static_cast<char>(creator >> 24), static_cast<char>(creator >> 16),
                     static_cast<char>(creator >> 8), static_cast<char>(creator)};
  // The results are ignored, so a file system without such attributes does not make the create
  // fail. Lookups go by the record in memory, not by these.
  setxattr(path.c_str(), "user.tessary.type", t, 4, 0);
  setxattr(path.c_str(), "user.tessary.creator", c, 4, 0);
}

// Tests a copy, because STOR_CleanFilename edits its argument. A name passes only if it comes back
// unchanged: one with a tab would get an underscore and is refused.
bool NameIsClean(const char* name) {
  char copy[STOR_MAX_NAME_SIZE];
  // Equal length is refused too, since strcpy needs room for the terminator.
  if (std::strlen(name) >= sizeof copy) return false;
  std::strcpy(copy, name);
  return STOR_CleanFilename(copy) == QX_ERR_NONE && std::strcmp(copy, name) == 0;
}

}  // namespace

namespace tessary {

// A negative count becomes 0, as -1 would mean no limit at all. The budget is shared by the writes
// of all specs.
void FailWritesAfter(int64_t bytes) { B().write_budget = bytes < 0 ? 0 : bytes; }
void ClearFileFaults() { B().write_budget = -1; }
std::vector<FileFailure> FileFailures() { return B().failures; }
void ClearFileFailures() { B().failures.clear(); }

// Either output may be null when the caller wants just the other value.
bool RecordedTypeCreator(const std::string& path, uint32_t* file_type, uint32_t* creator) {
  std::error_code ec;
  auto it = B().recorded.find(fs::weakly_canonical(path, ec).string());
  if (it == B().recorded.end()) return false;
  if (file_type) *file_type = it->second.first;
  if (creator) *creator = it->second.second;
  return true;
}

void SetSaveDialogAnswer(SaveDialogAnswer answer) { B().answer = std::move(answer); }
std::pair<std::string, std::string> LastSaveDialog() { return B().last_dialog; }

namespace host {
// Before a commit this can differ from the spec's name, because the bytes are in the replacement's
// file. An unknown spec gives an empty string.
std::string SpecPath(STOR_FileSpecH spec) {
  const STOR_FileSpecOpaque* s = Find(spec);
  return s ? FilePath(*s) : std::string();
}
}  // namespace host

}  // namespace tessary

// Separators and the dot names are refused, while control characters are overwritten in place, so
// the length stays the same.
QX_API QXErr STOR_CleanFilename(char* name) {
  if (!name) return QX_ERR_PARAMETER;
  const std::string n(name);
  if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos || n.find('\\') != std::string::npos)
    return QX_ERR_BAD_NAME;
  for (char* p = name; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) *p = '_';
  return QX_ERR_NONE;
}

QX_API QXErr STOR_New(const void* record, int32_t, STOR_FileSpecH* spec) {
  if (!record || !spec) return QX_ERR_PARAMETER;
  *spec = nullptr;
  // The leading 16-bit kind tells which record layout the rest has, so it is read before any cast
  // to a full record.
  const int16_t kind = *static_cast<const int16_t*>(record);
  if (kind == STOR_REC_PLUGIN_FILE) {
    const auto* r = static_cast<const STOR_FileRefRecord*>(record);
    // The handle is checked against the loaded modules before its path is asked for.
    if (!tessary::host::IsLoadedModule(r->file)) return QX_ERR_PARAMETER;
    return NewSpec(WinModulePath(reinterpret_cast<WinModuleH>(r->file)), false, spec);
  }
  if (kind != STOR_REC_LOCATION) return QX_ERR_PARAMETER;
  const auto* loc = static_cast<const STOR_Location*>(record);
  if (loc->folder_id == 0 || loc->folder_id > B().folders.size()) return QX_ERR_PARAMETER;
  // The name carries its length in the first byte and has no terminator, so the string is built
  // from the count.
  const std::string name(reinterpret_cast<const char*>(loc->name + 1), loc->name[0]);
  // A zero byte inside the name would end the C string early, and NameIsClean would judge only the
  // part before it.
  if (name.find('\0') != std::string::npos || !NameIsClean(name.c_str())) return QX_ERR_BAD_NAME;
  return NewSpec((fs::path(B().folders[loc->folder_id - 1]) / name).string(), false, spec);
}

// Disposing of null succeeds. A failing close is reported, but the spec is freed all the same and
// must not be used again.
QX_API QXErr STOR_Dispose(STOR_FileSpecH spec) {
  if (!spec) return QX_ERR_NONE;
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s) return QX_ERR_PARAMETER;
  const QXErr err = s->fd >= 0 ? STOR_Close(spec) : QX_ERR_NONE;
  // A replacement still pending is discarded here, so STOR_CommitFile has to come before the
  // dispose.
  DropReplacement(*s);
  files::DropTransient(s->scratch);
  FileSpecs().Remove(s);
  delete s;
  return err;
}

QX_API QXErr STOR_Create(int32_t flags, uint32_t file_type, uint32_t creator, STOR_FileSpecH spec) {
  STOR_FileSpecOpaque* s = Find(spec);
  constexpr int32_t kKnown = STOR_CREATE_EXCLUSIVE | STOR_CREATE_REPLACING;
  // Exclusive and replacing together are refused, as are unknown flag bits, folder specs and open
  // specs.
  if (!s || s->folder || s->fd >= 0 || (flags & ~kKnown) != 0 || flags == kKnown) return QX_ERR_PARAMETER;
  DropReplacement(*s);  // a second create starts the new file afresh
  if (flags & STOR_CREATE_REPLACING) {
    if (const int error = files::BeginReplacement(s->path, &s->replacement)) return Failed(*s, "create", error);
    if (s->replacement.InPlace() && IsPipe(s->replacement.target)) {
      s->replacement = files::Replacement{};
      return Failed(*s, "create", "is a pipe, not a file");
    }
    s->replacing = true;
    // Held back until STOR_CommitFile; until then a lookup by name gives what was recorded
    // earlier, if anything.
    s->type = file_type;
    s->creator = creator;
    RecordAttributes(FilePath(*s), file_type, creator);
    return QX_ERR_NONE;
  }
  const bool exclusive = flags & STOR_CREATE_EXCLUSIVE;
  // A plain create empties a file that is already there; an exclusive one fails instead.
  const int mode = exclusive ? O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC : O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC;
  files::DropTransient(s->scratch);
  s->scratch = 0;
  int fd;
  if (exclusive) {
    // A file of a new name is the run's own while its spec lives: made and registered in one step
    // (an exclusive create never waits, not even at a pipe).
    const files::EndingSignalsHeld held;
    fd = open(s->path.c_str(), mode, 0666);
    if (fd >= 0) s->scratch = files::AddTransient(s->path);
  } else {
    fd = open(s->path.c_str(), mode, 0666);
  }
  if (fd < 0) {
    // An exclusive create that finds the name taken is the caller's question answered, no failure.
    if (exclusive && errno == EEXIST) return QX_ERR_FILE;
    return Failed(*s, "create", errno);
  }
  // The descriptor served only to make the file; STOR_Open opens it again with the permission
  // asked for.
  close(fd);
  Record(s->path, file_type, creator);
  RecordAttributes(s->path, file_type, creator);
  return QX_ERR_NONE;
}

// The spec must be closed first, because STOR_Close writes the last buffered bytes and may be what
// finds the damage.
QX_API QXErr STOR_CommitFile(STOR_FileSpecH spec) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || s->fd >= 0) return QX_ERR_PARAMETER;
  // With no replacement pending there is nothing to move, so callers may commit after any kind of
  // create.
  if (!s->replacing) return QX_ERR_NONE;
  if (s->damaged) {
    DropReplacement(*s);
    return QX_ERR_FILE;
  }
  if (const int error = files::CommitReplacement(s->replacement)) {
    Failed(*s, "replace", error);
    DropReplacement(*s);
    return QX_ERR_FILE;
  }
  Record(s->path, s->type, s->creator);
  // Cleared without DropReplacement, which would discard a replacement that is now in place.
  s->replacing = false;
  s->replacement = files::Replacement{};
  return QX_ERR_NONE;
}

QX_API QXErr STOR_InqTypeCreator(STOR_FileSpecH spec, uint32_t* file_type, uint32_t* creator) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || !file_type || !creator) return QX_ERR_PARAMETER;
  return tessary::RecordedTypeCreator(s->path, file_type, creator) ? QX_ERR_NONE : QX_ERR_NOT_FOUND;
}

QX_API QXErr STOR_Open(int32_t permission, STOR_FileSpecH spec) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || s->folder || s->fd >= 0) return QX_ERR_PARAMETER;
  int flags;
  switch (permission) {
    case STOR_PERM_READ: flags = O_RDONLY; break;
    case STOR_PERM_WRITE: flags = O_WRONLY; break;
    case STOR_PERM_READ_WRITE: flags = O_RDWR; break;
    default: return QX_ERR_PARAMETER;
  }
  // While a replacement is pending this opens its file, not the one at the name. No mode creates
  // or truncates, so a new file needs STOR_Create first.
  s->fd = open(FilePath(*s).c_str(), flags | O_CLOEXEC);
  if (s->fd < 0) {
    if (errno == ENOENT) return QX_ERR_NOT_FOUND;
    // Only a failed open for writing is kept for the host; a failed read open just returns its
    // code, and a missing file is kept in neither case.
    return permission & STOR_PERM_WRITE ? Failed(*s, "write", errno) : QX_ERR_FILE;
  }
  s->permission = permission;
  s->pos = 0;
  s->buffer.clear();
  s->deferred = QX_ERR_NONE;
  return QX_ERR_NONE;
}

QX_API QXErr STOR_OpenPlus(int32_t permission, int32_t, STOR_FileSpecH spec) { return STOR_Open(permission, spec); }

QX_API QXErr STOR_Close(STOR_FileSpecH spec) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || s->fd < 0) return QX_ERR_PARAMETER;
  QXErr err = Flush(*s);
  // close itself can report a late write error. An error from the flush came first and is the one
  // returned.
  if (close(s->fd) != 0 && err == QX_ERR_NONE) err = Failed(*s, "write", errno);
  // The spec counts as closed even after an error, so it can be committed, deleted or opened
  // again.
  s->fd = -1;
  s->permission = 0;
  s->deferred = QX_ERR_NONE;
  return err;
}

QX_API QXErr STOR_Delete(STOR_FileSpecH spec) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || s->fd >= 0) return QX_ERR_PARAMETER;
  // With a replacement pending only that is dropped; fs::remove is not reached for the name.
  if (s->replacing) {
    const bool in_place = s->replacement.InPlace();
    DropReplacement(*s);
    return in_place ? QX_ERR_FILE : QX_ERR_NONE;  // a device is never removed
  }
  std::error_code ec;
  // remove gives false both for an error and for a missing file; the error code tells them apart.
  if (!fs::remove(s->path, ec)) return ec ? QX_ERR_FILE : QX_ERR_NOT_FOUND;
  files::DropTransient(s->scratch);
  s->scratch = 0;
  return QX_ERR_NONE;
}

QX_API QXErr STOR_NWrite(STOR_FileSpecH spec, size_t count, const void* bytes) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (QXErr err = CheckOpen(s, true)) return err;
  if (count > 0 && !bytes) return QX_ERR_PARAMETER;
  return Write(*s, static_cast<const unsigned char*>(bytes), count);
}

QX_API QXErr STOR_Write(STOR_FileSpecH spec, int32_t* count, const void* bytes) {
  if (!count || *count < 0) return QX_ERR_PARAMETER;
  const QXErr err = STOR_NWrite(spec, static_cast<size_t>(*count), bytes);
  // The count is all or nothing: after an error it is 0, even if some of the bytes were buffered
  // or written.
  if (err) *count = 0;
  return err;
}

QX_API QXErr STOR_NRead(STOR_FileSpecH spec, size_t count, void* bytes) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (QXErr err = CheckOpen(s, false)) return err;
  if (count > 0 && !bytes) return QX_ERR_PARAMETER;
  // pread sees only what is in the file, so bytes still in the buffer must go out first.
  if (QXErr err = Flush(*s)) return err;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(s->fd, static_cast<unsigned char*>(bytes) + done, count - done, static_cast<off_t>(s->pos + done));
    if (n < 0 && errno == EINTR) continue;
    // Reaching the end early is an error. Asking for 120 bytes with 100 left copies the 100, then
    // fails and leaves the position where it was.
    if (n <= 0) return QX_ERR_FILE;
    done += static_cast<size_t>(n);
  }
  s->pos += count;
  return QX_ERR_NONE;
}

QX_API QXErr STOR_InqPos(STOR_FileSpecH spec, uint32_t* position) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || s->fd < 0 || !position) return QX_ERR_PARAMETER;
  // The result has 32 bits; a position above 4,294,967,295 is an error, not a wrapped number.
  if (s->pos > UINT32_MAX) return QX_ERR_RANGE;
  *position = static_cast<uint32_t>(s->pos);
  return QX_ERR_NONE;
}

QX_API QXErr STOR_SetPos(STOR_FileSpecH spec, int32_t mode, int64_t offset) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || s->fd < 0) return QX_ERR_PARAMETER;
  // Besides keeping the buffer one run, this lets a seek from the end count the bytes just
  // written.
  if (QXErr err = Flush(*s)) return err;
  int64_t base;
  switch (mode) {
    case STOR_POS_FROM_START: base = 0; break;
    case STOR_POS_FROM_CURRENT: base = static_cast<int64_t>(s->pos); break;
    case STOR_POS_FROM_END: {
      struct stat st;
      if (fstat(s->fd, &st) != 0) return QX_ERR_FILE;
      base = st.st_size;
      break;
    }
    default: return QX_ERR_PARAMETER;
  }
  // Checked before adding, so the sum cannot pass INT64_MAX or fall below zero: from 10, an offset
  // of -11 is refused. A position past the end is allowed, and a write there leaves a gap that
  // reads as zeros.
  if ((offset < 0 && base < -offset) || (offset > 0 && base > INT64_MAX - offset)) return QX_ERR_PARAMETER;
  s->pos = static_cast<uint64_t>(base + offset);
  return QX_ERR_NONE;
}

QX_API QXErr STOR_InqSize(STOR_FileSpecH spec, uint32_t* size) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || !size || s->folder) return QX_ERR_PARAMETER;
  struct stat st;
  // An open spec flushes so that buffered bytes count; a closed one is looked up by path, its
  // pending replacement first.
  if (s->fd >= 0) {
    if (QXErr err = Flush(*s)) return err;
    if (fstat(s->fd, &st) != 0) return QX_ERR_FILE;
  } else if (stat(FilePath(*s).c_str(), &st) != 0) {
    return QX_ERR_NOT_FOUND;
  }
  if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) return QX_ERR_RANGE;
  *size = static_cast<uint32_t>(st.st_size);
  return QX_ERR_NONE;
}

QX_API QXErr STOR_InqName(STOR_FileSpecH spec, int32_t, char name[STOR_MAX_NAME_SIZE]) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || !name) return QX_ERR_PARAMETER;
  // Taken from the name the caller gave, so a pending replacement's own file name does not show.
  const std::string n = fs::path(s->path).filename().string();
  if (n.size() >= STOR_MAX_NAME_SIZE) return QX_ERR_BUFFER;
  std::memcpy(name, n.c_str(), n.size() + 1);
  return QX_ERR_NONE;
}

QX_API QXErr STOR_InqLocSpec(STOR_FileSpecH spec, int32_t, STOR_Location* location) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || !location) return QX_ERR_PARAMETER;
  const fs::path p(s->path);
  const std::string n = p.filename().string();
  // The length has to fit in the single byte name[0].
  if (n.size() > 255) return QX_ERR_BUFFER;
  std::memset(location, 0, sizeof *location);
  location->kind = STOR_REC_LOCATION;
  // Registers the folder if it is new, which makes the record usable in STOR_New. A bare name gets
  // "." as its folder.
  location->folder_id = FolderId(p.has_parent_path() ? p.parent_path().string() : ".");
  location->name[0] = static_cast<unsigned char>(n.size());
  std::memcpy(location->name + 1, n.data(), n.size());
  return QX_ERR_NONE;
}

QX_API QXErr STOR_ParentDir(STOR_FileSpecH spec, int32_t, STOR_FileSpecH* folder) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s || !folder) return QX_ERR_PARAMETER;
  const fs::path p(s->path);
  // The new spec is marked as a folder, so create, open and size calls refuse it. The caller
  // disposes of it separately.
  return NewSpec(p.has_parent_path() ? p.parent_path().string() : ".", true, folder);
}

QX_API QXErr STOR_DirInqFileSpecByName(STOR_FileSpecH folder, const char* name, int32_t, STOR_FileSpecH* spec) {
  STOR_FileSpecOpaque* f = Find(folder);
  if (!f || !f->folder || !name || !spec) return QX_ERR_PARAMETER;
  if (!NameIsClean(name)) return QX_ERR_BAD_NAME;
  return NewSpec((fs::path(f->path) / name).string(), false, spec);
}

QX_API QXErr STOR_CreateLocSaveInteractive(int32_t, const char* default_name, const char* prompt, STOR_FileSpecH* spec) {
  if (!spec) return QX_ERR_PARAMETER;
  *spec = nullptr;
  B().last_dialog = {prompt ? prompt : "", default_name ? default_name : ""};
  const tessary::SaveDialogAnswer& answer = B().answer;
  // A cancel is a success with a null spec, so callers must test the spec as well as the error.
  if (answer.cancel) return QX_ERR_NONE;
  // The host's answer wins; with an empty answer the proposed name stands, as if the user had just
  // accepted it.
  fs::path chosen = answer.path.empty() ? fs::path(default_name ? default_name : "") : fs::path(answer.path);
  const std::string name = chosen.filename().string();
  // A proposed name is a name, never a path: it may not reach into another folder.
  if ((answer.path.empty() && (!default_name || !NameIsClean(default_name))) || !NameIsClean(name.c_str())) {
    tessary::host::ShowMessage("\"" + (answer.path.empty() ? std::string(default_name ? default_name : "") : answer.path) +
                               "\" cannot be used as a file name.");
    return QX_ERR_BAD_NAME;
  }
  const fs::path folder = chosen.has_parent_path() ? chosen.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    tessary::host::ShowMessage("The folder \"" + folder.string() + "\" does not exist.");
    return QX_ERR_NOT_FOUND;
  }
  return NewSpec((folder / name).string(), false, spec);
}

QX_API QXErr STOR_OpenResFile(int32_t, uint8_t* was_open, STOR_FileSpecH spec) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s) return QX_ERR_PARAMETER;
  WinModuleH module = tessary::host::LoadedModuleAt(s->path);
  if (!module) return QX_ERR_NOT_FOUND;  // only loaded modules carry resources in this host
  // Must be read before the open below, which would otherwise make the answer yes each time.
  if (was_open) *was_open = tessary::host::ResourceFileOf(module) != 0;
  tessary::host::OpenResourceFile(module);
  return QX_ERR_NONE;
}

QX_API QXErr STOR_CloseResFile(STOR_FileSpecH spec) {
  STOR_FileSpecOpaque* s = Find(spec);
  if (!s) return QX_ERR_PARAMETER;
  WinModuleH module = tessary::host::LoadedModuleAt(s->path);
  // A module that is not loaded and one with no open resource file both give 0, and so the same
  // error.
  const int16_t ref = module ? tessary::host::ResourceFileOf(module) : 0;
  return ref && tessary::host::CloseResourceFile(ref) ? QX_ERR_NONE : QX_ERR_PARAMETER;
}
