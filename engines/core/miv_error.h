// The client's exceptions: CMIVError (one broker error handle) and KSTException (a literal
// message), the functions that turn a returned error handle into an exception, and back.
#pragma once

#include <exception>
#include <new>

#include "engines/core/miv_string.h"
#include "platform/broker/miv_types.h"

namespace MIV_T_NMT {

class CMIVError : public std::exception {
 public:
  CMIVError() noexcept = default;
  explicit CMIVError(MIVErrorHandle handle) noexcept : handle_(handle) {}  // adopts
  explicit CMIVError(int32_t coreCode);
  CMIVError(const char* message, const char* component, int32_t a, int32_t b, int32_t c);
  explicit CMIVError(const std::exception& e);
  CMIVError(const CMIVError& other) noexcept;
  CMIVError& operator=(const CMIVError& other) noexcept;
  ~CMIVError() override;

  const char* what() const noexcept override;
  MIVString GetErrorMessage() const;
  MIVString GetComponent() const;
  int32_t GetID() const;
  bool Matches(const char* component, int32_t id) const;

  MIVErrorHandle Handle() const noexcept { return handle_; }
  // Gives up the handle without releasing it.
  MIVErrorHandle Detach() noexcept;

 private:
  MIVErrorHandle handle_ = nullptr;
};

// A standard exception of the client or the broker as a new reference the caller owns:
// a CMIVError's own handle, core error 1 for std::bad_alloc, else a new error with the text
// and component "KST".
MIVErrorHandle MIVErrorFromException(const std::exception& e);

[[noreturn]] void ThrowMIVError(const char* message, const char* component, int32_t a,
                                int32_t b, int32_t c);
[[noreturn]] void ThrowMIVCoreError(int32_t code);
[[noreturn]] void ThrowInvalidContainer();
[[noreturn]] void ThrowMissingInterface();
[[noreturn]] void ThrowMissingSignature();
// The broker's error for a proc or method it no longer hands out once start-up has completed:
// an empty message and component "MIV".
[[noreturn]] void ThrowMissingProc();

// The two shared core errors held while connected (handles 0 otherwise).
CMIVError& SharedCoreError(int32_t code);
// A new reference to shared core error 0, for the broker.
MIVErrorHandle MIVSharedCoreErrorReference() noexcept;

}  // namespace MIV_T_NMT

class KSTException : public std::exception {
 public:
  explicit KSTException(const char* message) noexcept : message_(message) {}
  const char* what() const noexcept override { return message_; }

 private:
  const char* message_;  // static lifetime
};

// The client's out-of-memory exception: a std::bad_alloc whose text is "bad allocation" on every
// platform.
class MIVBadAlloc : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

// Never returns: std::bad_alloc for the out-of-memory error ("KST", ID 1), else a CMIVError
// that adopts handle.
[[noreturn]] void ThrowMIVErrorHandle(MIVErrorHandle handle);
[[noreturn]] void ThrowBadAlloc();
