/*
 * Wraps broker error handles as C++ exceptions and turns exceptions back into handles. A CMIVError
 * with a handle owns one reference: copying adds another and the destructor releases its own.
 * MIVErrorFromException goes towards the broker and ThrowMIVErrorHandle comes back from it;
 * between them, running out of memory is a std::bad_alloc on the program's side and an error
 * handle on the broker's.
 */
#include "engines/core/miv_error.h"

#include <cstring>
#include <new>

#include "engines/core/core_calls.h"

namespace MIV_T_NMT {
namespace {

constexpr const char* kInvalid = "Invalid CMIVError";

bool TextEquals(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace

CMIVError::CMIVError(int32_t coreCode) : handle_(miv_core::ErrorCore(coreCode)) {}

CMIVError::CMIVError(const char* message, const char* component, int32_t a, int32_t b,
                     int32_t c)
    : handle_(miv_core::ErrorNew(message, component, a, b, c)) {}

CMIVError::CMIVError(const std::exception& e) : handle_(MIVErrorFromException(e)) {}

CMIVError::CMIVError(const CMIVError& other) noexcept
    : std::exception(other), handle_(other.handle_) {
  miv_core::ErrorAddRef(handle_);
}

// The new reference is taken before the old one is released, so self-assignment takes a count of 1
// to 2 and back to 1, and the error does not die in between.
CMIVError& CMIVError::operator=(const CMIVError& other) noexcept {
  MIVErrorHandle old = handle_;
  handle_ = miv_core::ErrorAddRef(other.handle_);
  miv_core::ErrorRelease(old);
  return *this;
}

CMIVError::~CMIVError() { miv_core::ErrorRelease(handle_); }

MIVErrorHandle CMIVError::Detach() noexcept {
  MIVErrorHandle h = handle_;
  handle_ = nullptr;
  return h;
}

const char* CMIVError::what() const noexcept {
  if (handle_ == nullptr) return kInvalid;
  const char* text = miv_core::AtomText(miv_core::ErrorMessage(handle_));
  return text ? text : "broker error (broker not connected)";
}

MIVString CMIVError::GetErrorMessage() const {
  if (handle_ == nullptr) return MIVString(kInvalid);
  // Passing false makes the string add its own reference, so the error keeps the one it has on the
  // message atom.
  return MIVString(miv_core::ErrorMessage(handle_), false);
}

MIVString CMIVError::GetComponent() const {
  if (handle_ == nullptr) return MIVString("");
  return MIVString(miv_core::ErrorComponent(handle_), false);
}

int32_t CMIVError::GetID() const { return handle_ ? miv_core::ErrorID(handle_) : 0; }

// Without a handle the ID is 0, so Matches("KST", 1) is false; a null component matches nothing.
bool CMIVError::Matches(const char* component, int32_t id) const {
  const char* own = handle_ ? miv_core::AtomText(miv_core::ErrorComponent(handle_)) : "";
  return TextEquals(own ? own : "", component) && GetID() == id;
}

MIVErrorHandle MIVErrorFromException(const std::exception& e) {
  // Tested first so that a broker error keeps its own component and ID instead of being rebuilt
  // from its text.
  if (const auto* error = dynamic_cast<const CMIVError*>(&e)) {
    MIVErrorHandle h = error->Handle();
    return h ? miv_core::ErrorAddRef(h) : nullptr;
  }
  if (dynamic_cast<const std::bad_alloc*>(&e)) return miv_core::ErrorCore(1);
  return miv_core::ErrorNew(e.what(), "KST", 0, 0, 0);
}

void ThrowMIVError(const char* message, const char* component, int32_t a, int32_t b, int32_t c) {
  throw CMIVError(message, component, a, b, c);
}

void ThrowMIVCoreError(int32_t code) { throw CMIVError(code); }

void ThrowInvalidContainer() { throw CMIVError("invalid container", "", 0, 0, 0); }

void ThrowMissingInterface() { throw CMIVError("Missing Interface", "MIV", 0, 0, 0); }

void ThrowMissingSignature() { throw CMIVError("couldn't get signature", "", 0, 0, 0); }

void ThrowMissingProc() { throw CMIVError("", "MIV", 0, 0, 0); }

CMIVError& SharedCoreError(int32_t code) {
  static CMIVError errors[2];
  // Code 0 picks the first entry and any other code the second, so a code such as 5 cannot index
  // past the array.
  return errors[code == 0 ? 0 : 1];
}

MIVErrorHandle MIVSharedCoreErrorReference() noexcept {
  return miv_core::ErrorAddRef(SharedCoreError(0).Handle());
}

}  // namespace MIV_T_NMT

void ThrowMIVErrorHandle(MIVErrorHandle handle) {
  MIV_T_NMT::CMIVError error(handle);
  if (error.Matches("KST", 1)) {
    // The out-of-memory error: one catch of std::bad_alloc covers the program's and the
    // broker's memory failures alike. The temporary releases the adopted handle.
    ThrowBadAlloc();
  }
  // The exception object ends up with one reference: if error is copied into it, the copy adds one
  // and the local releases its own.
  throw error;
}

void ThrowBadAlloc() { throw MIVBadAlloc(); }
