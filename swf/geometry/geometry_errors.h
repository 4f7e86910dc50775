#pragma once
#include <cstdint>

// Geometry that no outline can be built from (a tolerance that is not positive, coordinates
// that are not finite, a dash pattern that never advances). The exporter reports codes it does
// not know by name as "unknown error building SWF", which is what such input deserves.
inline constexpr int32_t kSwfErrorInvalidGeometry = 9;

[[noreturn]] void ThrowInvalidGeometry(const char* message, const void* object);
