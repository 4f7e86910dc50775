// MIVString: holder of one reference to a broker string atom, with the atom's canonical text.
#pragma once

#include <cstdint>

#include "platform/broker/miv_types.h"

class MIVString {
 public:
  MIVString() noexcept = default;
  // A new atom of text; std::bad_alloc when the broker refuses it.
  explicit MIVString(const char* text);
  // Takes the atom; adds a reference unless adopt.
  MIVString(MIVStringAtom atom, bool adopt);
  MIVString(const MIVString& other) noexcept;
  MIVString(MIVString&& other) noexcept;
  MIVString& operator=(const MIVString& other) noexcept;
  MIVString& operator=(MIVString&& other) noexcept;
  // A new atom of text replaces the held one (not tested for 0).
  MIVString& operator=(const char* text);
  ~MIVString();

  MIVStringAtom Atom() const noexcept { return atom_; }
  const char* Text() const noexcept { return text_; }
  bool Empty() const noexcept { return atom_ == nullptr; }
  // Forgets the atom without releasing it.
  void Forget() noexcept;

 private:
  MIVStringAtom atom_ = nullptr;
  const char* text_ = nullptr;
};

// "0x" and exactly two lowercase hexadecimal digits per byte of value, most significant first:
// 16 digits for an address on a 64-bit system, so names made from addresses stay unique.
MIVString MIVHexName(uintptr_t value);
// The same text without the broker: buffer needs 2 * sizeof(uintptr_t) + 3 chars.
void MIVFormatHexName(uintptr_t value, char* buffer);
