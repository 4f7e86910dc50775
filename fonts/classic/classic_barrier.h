// The exception barrier every classic call has: nothing leaves a classic call but its result.
#pragma once

#include <cstdint>

#include "fonts/client/classic_errors.h"

namespace tl_classic {

using ClassicResultCode = uint8_t;

// Classic codes beyond those of the engine error translation.
constexpr ClassicResultCode kClassicTooSmall = 6;
constexpr ClassicResultCode kClassicNothingFound = 4;
constexpr ClassicResultCode kClassicNotUnicode = 8;
constexpr ClassicResultCode kClassicNotTranslated = 9;
constexpr ClassicResultCode kClassicNotAvailable = 11;
constexpr ClassicResultCode kClassicStoppedEarly = 14;

// For calls that return a code and carry a name: a CMIVError becomes its classic code, anything
// else 5. The name is the call's own, kept for the error translation.
template <typename Body>
ClassicResultCode ClassicCall(const char* /*callName*/, Body&& body) noexcept {
  return tl_client::ClassicBoundary(static_cast<Body&&>(body));
}

// For calls that return a handle, count, flag or nothing: every exception gives fallback.
template <typename T, typename Body>
T GuardedCall(T fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

template <typename Body>
void GuardedCall(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace tl_classic
