// Engine failures become classic error codes at each classic call's boundary.
#pragma once

#include <cstdint>

#include "engines/core/miv_error.h"

// 4, 7, 13, 2 for font engine ("TL") errors with ID 0, 1, 2, 3; 5 for any other.
uint8_t ClassicErrorFromException(const MIV_T_NMT::CMIVError& error) noexcept;

namespace tl_client {

// Runs body (returning a classic code) with the classic handler around it.
template <typename Body>
uint8_t ClassicBoundary(Body&& body) noexcept {
  try {
    return body();
  } catch (const MIV_T_NMT::CMIVError& e) {
    return ClassicErrorFromException(e);
  } catch (...) {
    return 5;
  }
}

}  // namespace tl_client
