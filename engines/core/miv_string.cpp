/*
 * Manages one reference to a broker string atom and caches the atom's text pointer beside it, so
 * reading the text needs no broker call. Copies add a reference, moves leave the source empty, and
 * the destructor deletes what is still held. The hexadecimal functions build names from addresses.
 */
#include "engines/core/miv_string.h"

#include <utility>

#include "engines/core/core_calls.h"
#include "engines/core/miv_error.h"

MIVString::MIVString(const char* text) : atom_(miv_core::AtomNew(text)) {
  if (atom_ == nullptr) ThrowBadAlloc();
  text_ = miv_core::AtomText(atom_);
}

MIVString::MIVString(MIVStringAtom atom, bool adopt) : atom_(atom) {
  if (atom_ == nullptr) return;
  if (!adopt) miv_core::AtomAddRef(atom_);
  text_ = miv_core::AtomText(atom_);
}

MIVString::MIVString(const MIVString& other) noexcept : atom_(other.atom_), text_(other.text_) {
  if (atom_) miv_core::AtomAddRef(atom_);
}

MIVString::MIVString(MIVString&& other) noexcept
    : atom_(std::exchange(other.atom_, nullptr)), text_(std::exchange(other.text_, nullptr)) {}

MIVString& MIVString::operator=(const MIVString& other) noexcept {
  // The copy takes its reference before the old one is dropped: self-assignment keeps the atom.
  MIVStringAtom old = atom_;
  if (other.atom_) miv_core::AtomAddRef(other.atom_);
  atom_ = other.atom_;
  text_ = other.text_;
  if (old) miv_core::AtomDelete(old);
  return *this;
}

MIVString& MIVString::operator=(MIVString&& other) noexcept {
  // Without this test a self-move would release the reference that the object still holds.
  if (this != &other) {
    MIVStringAtom old = atom_;
    atom_ = std::exchange(other.atom_, nullptr);
    text_ = std::exchange(other.text_, nullptr);
    if (old) miv_core::AtomDelete(old);
  }
  return *this;
}

MIVString& MIVString::operator=(const char* text) {
  // Created before the old atom is released, so text may be this string's own text.
  MIVStringAtom fresh = miv_core::AtomNew(text);
  if (atom_) miv_core::AtomDelete(atom_);
  atom_ = fresh;
  text_ = fresh ? miv_core::AtomText(fresh) : nullptr;
  return *this;
}

MIVString::~MIVString() {
  if (atom_) miv_core::AtomDelete(atom_);
}

void MIVString::Forget() noexcept {
  atom_ = nullptr;
  text_ = nullptr;
}

void MIVFormatHexName(uintptr_t value, char* buffer) {
  static const char kDigits[] = "0123456789abcdef";
  constexpr int kBytes = static_cast<int>(sizeof(uintptr_t));
  buffer[0] = '0';
  buffer[1] = 'x';
  for (int i = 0; i < kBytes; ++i) {
    // With 8 bytes, i = 0 shifts by 56 and i = 7 by 0. For the value 0x1f the last byte writes '1'
    // and 'f' at positions 16 and 17, and the terminator goes to 18.
    auto byte = static_cast<unsigned>((value >> (8 * (kBytes - 1 - i))) & 0xFFu);
    buffer[2 + 2 * i] = kDigits[byte >> 4];
    buffer[3 + 2 * i] = kDigits[byte & 0xFu];
  }
  buffer[2 + 2 * kBytes] = '\0';
}

MIVString MIVHexName(uintptr_t value) {
  char text[2 * sizeof(uintptr_t) + 3];
  MIVFormatHexName(value, text);
  return MIVString(text);
}
