#pragma once
// How the encoder library reaches the Layer III core: a record of the core interface calls. The
// core registers its calls here (core_link_install); until one is installed, encoder_open fails
// with its "stage failed to set up" code. Tests install a core of their own the same way.
#include <cstdint>

#include "mp3/front/core_settings.h"

namespace mp3 {

struct CoreHandle;  // the core's own state, opaque here

inline constexpr int32_t kCoreInterfaceVersion = 0x630011;
// What a drain call of the core returns once its queue is empty.
inline constexpr int32_t kCoreEndOfStream = -2;

struct CoreCalls {
  // Installs the kernel table and the core build; 0, or 3 when the version is not the library's.
  int32_t (*init)(int32_t version, int32_t* library_version);
  int32_t (*open)(CoreHandle** handle, const CoreSettings* settings);
  void (*close)(CoreHandle* handle);
  // One granule (count samples, all channels) or, with a count of 0, one step of the drain.
  int32_t (*encode_granule)(CoreHandle* handle, const float* samples, int32_t count, uint8_t* output,
                            int32_t capacity, int32_t* produced, const uint8_t* ancillary,
                            int32_t* ancillary_length, int32_t* marker_request);
  void (*info)(CoreHandle* handle, CoreInfo* info);
};

// The installed core, or null. Process-wide like the kernel table.
const CoreCalls* core_link();
void core_link_install(const CoreCalls* calls);

}  // namespace mp3
