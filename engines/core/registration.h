// Procs the program registers with the broker, the automatic registrations of start-up, and
// the exception barriers every proc called by the broker runs inside.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <new>

#include "engines/core/lazy_terminate.h"
#include "engines/core/miv_error.h"
#include "engines/core/miv_string.h"
#include "engines/core/proc_tables.h"
#include "platform/broker/miv_types.h"

struct MIVProcEntry {
  const char* selector;
  const char* procName;
  MIVProcPtr proc;
};

// The {selector, proc name} pairs of an interface's registration entries, in their order and
// ended by {"", ""}: what a client of that interface fetches its methods with (MIVGetMethods).
template <size_t N>
std::array<MIVProcNamePair, N + 1> MIVProcNamePairsOf(const MIVProcEntry (&entries)[N]) {
  std::array<MIVProcNamePair, N + 1> pairs{};
  for (size_t i = 0; i < N; ++i) pairs[i] = {entries[i].selector, entries[i].procName};
  pairs[N] = {"", ""};
  return pairs;
}

// MIVRegisterProcAddress for each entry in order; 0 at the first refusal, 1 when all succeeded
// (also for count 0) and 0 when not connected.
int MIVRegisterProcArray(const MIVProcEntry* entries, int32_t count, const char* interfaceName);
// MIVUnregisterInterface when connected.
void MIVUnregisterInterfaceIfConnected(const char* interfaceName) noexcept;
// MIVReportError when connected; the message is dropped otherwise.
void MIVReportErrorIfAny(const char* message) noexcept;
// The deleter handed to the broker with a program object (a CMIVVirtualClientBase). An
// exception of the object's destructor stays here.
void MIVDeleteClientObject(void* object) noexcept;

namespace MIV_T_NMT {

// One per program-implemented interface. Initialize names the interface after the address of
// its own name holder ("0x" and 16 hexadecimal digits on a 64-bit system) and registers its
// procs under that name; Terminate unregisters them.
class TMIVAutoRegister : public LazyTerminate {
 public:
  TMIVAutoRegister(const MIVProcEntry* entries, int32_t count) noexcept
      : entries_(entries), count_(count) {}
  bool Initialize() override;
  void Terminate() override;
  void Reset() override { name_.Forget(); }
  const MIVString& Name() const noexcept { return name_; }

 private:
  const MIVProcEntry* entries_;
  int32_t count_;
  MIVString name_;
};

// An interface the program registers under a fixed name once the client is connected (the
// drawing ports of the exporter). Shut-down unregisters it, also after a registration that
// failed part way, so no proc of an unloaded program stays registered with the broker.
class MIVFixedRegistration : public LazyTerminate {
 public:
  MIVFixedRegistration(const char* name, const MIVProcEntry* entries, int32_t count) noexcept
      : name_(name), entries_(entries), count_(count) {}
  bool Initialize() override { return true; }  // registered by Register, after start-up
  // MIVRegisterProcArray under the fixed name: 1 when every proc was accepted.
  int Register();
  void Terminate() override;
  void Reset() override { attempted_ = false; }
  const char* Name() const noexcept { return name_; }

 private:
  const char* name_;
  const MIVProcEntry* entries_;
  int32_t count_;
  bool attempted_ = false;
};

// The registration of the data-store interface and of the sized data-store interface.
TMIVAutoRegister& MIVDataStoreRegistration();
TMIVAutoRegister& MIVSizedDataStoreRegistration();

// First barrier, for procs whose result is an error handle: 0 on success; a standard exception
// as an error handle (one reference for the broker); anything else as shared core error 0.
template <typename Body>
MIVErrorHandle MIVErrorBarrier(Body&& body) noexcept {
  try {
    body();
    return nullptr;
  } catch (const std::exception& e) {
    MIVErrorHandle handle = nullptr;
    try {
      handle = MIVErrorFromException(e);
    } catch (...) {
      handle = nullptr;
    }
    // A failure is never handed back as success: an error without handle (or one the broker
    // could not make) travels as shared core error 0.
    return handle ? handle : MIVSharedCoreErrorReference();
  } catch (...) {
    return MIVSharedCoreErrorReference();
  }
}

// Second barrier, for procs with other results: the exception's text (or "unknown MIV error")
// goes to MIVReportError and the result is false.
template <typename Body>
bool MIVReportBarrier(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    MIVReportErrorIfAny(e.what());
  } catch (...) {
    MIVReportErrorIfAny("unknown MIV error");
  }
  return false;
}

// Third, silent form for progress and filter callbacks: every exception is dropped.
template <typename Result, typename Body>
Result MIVSilentBarrier(Result onException, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return onException;
  }
}

}  // namespace MIV_T_NMT
