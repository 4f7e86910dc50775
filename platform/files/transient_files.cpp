/*
 * Keeps a fixed table of file paths that a signal handler can walk without taking a lock.
 * AddTransient fills a free slot and returns a token, and DropTransient empties that slot again if
 * the token still matches. EndAtOnceOnSignals installs the handler, which writes the farewell and
 * passes to EndBySignal; that unlinks what the table still holds and then lets the signal's
 * default action end the process.
 */
#include "platform/files/transient_files.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace files {
namespace {

constexpr int64_t kSlots = 64;

// A signal handler reads the paths while the program may be changing them: each slot's path is
// swapped whole, and the handler only reads.
struct Slot {
  // Null marks a free slot.
  std::atomic<char*> path{nullptr};
  std::atomic<int64_t> generation{0};
};

Slot slots[kSlots];
std::mutex changes;  // between threads; a handler never takes it

char farewell_text[1024];
size_t farewell_size = 0;

void OnEndingSignal(int signal) {
  if (farewell_size > 0) {
    const ssize_t ignored = write(STDERR_FILENO, farewell_text, farewell_size);
    (void)ignored;
  }
  EndBySignal(signal);
}

}  // namespace

int64_t AddTransient(const std::string& path) {
  char* copy = strdup(path.c_str());
  if (!copy) return 0;
  std::lock_guard<std::mutex> lock(changes);
  for (int64_t i = 0; i < kSlots; ++i) {
    if (slots[i].path.load() != nullptr) continue;
    const int64_t generation = slots[i].generation.load() + 1;
    slots[i].generation.store(generation);
    slots[i].path.store(copy);
    // The first use of slot 3 gives 1 * 64 + 3 = 67. Generations start at 1, so no token is below
    // 64 and 0 is left to mean failure.
    return generation * kSlots + i;
  }
  std::free(copy);
  return 0;
}

void DropTransient(int64_t token) {
  if (token < kSlots) return;
  Slot& slot = slots[token % kSlots];
  std::lock_guard<std::mutex> lock(changes);
  // Once slot 3 is reused its token is 131, so a second drop of 67 finds generation 2 and leaves
  // the new file registered. If the slot was not reused, the path is already null and freeing it
  // does nothing.
  if (slot.generation.load() != token / kSlots) return;
  std::free(slot.path.exchange(nullptr));
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, &before_);
}

// Puts back the mask found at construction rather than unblocking, so an inner hold does not end
// an outer one.
EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void RemoveTransients() {
  for (Slot& slot : slots)
    if (const char* path = slot.path.load()) unlink(path);
}

void EndBySignal(int signal) {
  RemoveTransients();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // A signal is blocked while its own handler runs; without this, raise would leave it pending and
  // the process would end through _exit instead.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal whose default is to be ignored
}

void EndAtOnceOnSignals(const std::string& farewell) {
  // Copied before the handlers are installed, so that the handler has only to write a finished
  // buffer; text beyond 1024 bytes is cut off.
  farewell_size = std::min(farewell.size(), sizeof farewell_text);
  std::memcpy(farewell_text, farewell.data(), farewell_size);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  // Keeps a second ending signal from interrupting the handler during its clean-up.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnEndingSignal;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start (a job started with nohup) stays ignored.
    struct sigaction before;
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  action.sa_handler = SIG_IGN;
  for (const int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &action, nullptr);
}

}  // namespace files
