/*
 * Translates an engine exception into a classic error code, keeping distinct codes only for the
 * font engine's first four IDs.
 */
#include "fonts/client/classic_errors.h"

#include <cstring>

#include "fonts/client/tl_classic.h"

uint8_t ClassicErrorFromException(const MIV_T_NMT::CMIVError& error) noexcept {
  if (error.Handle() == nullptr) return kTLErrOther;
  // Reading the component may itself throw, and that must not escape a noexcept function.
  try {
    MIVString component = error.GetComponent();
    if (component.Text() == nullptr || std::strcmp(component.Text(), "TL") != 0)
      return kTLErrOther;
    switch (error.GetID()) {
      case 0: return kTLErrEngineID0;
      case 1: return kTLErrEngineID1;
      case 2: return kTLErrEngineID2;
      case 3: return kTLErrEngineID3;
      default: return kTLErrOther;
    }
  } catch (...) {
    return kTLErrOther;
  }
}
