#pragma once
// How the encoder library reaches the Layer III core: a record of the core interface calls. By
// default they are the core interface table's (core_api.h); tests install a core of their own.
#include <cstdint>

#include "mp3/front/core_api.h"
#include "mp3/front/core_settings.h"

namespace mp3 {

// What a drain call of the core returns once its queue is empty.
inline constexpr int32_t kCoreEndOfStream = kCoreDrained;

struct CoreCalls {
  // Installs the kernel table and the core build; 0, or 3 when the version is not the library's.
  int32_t (*init)(int32_t version, int32_t* library_version);
  int32_t (*open)(CoreHandle* handle, const CoreSettings* settings);
  void (*close)(CoreHandle handle);
  // One granule (count samples, all channels) or, with a count of 0, one step of the drain.
  int32_t (*encode_granule)(CoreHandle handle, const float* samples, int32_t count, uint8_t* output,
                            int32_t capacity, int32_t* produced, const uint8_t* ancillary,
                            int32_t* ancillary_length, int32_t* marker_request);
  int32_t (*info)(CoreHandle handle, CoreInfo* info);
};

// The installed calls: the real core's unless a test has installed others.
const CoreCalls* core_link();
// Installs other calls; null goes back to the real core.
void core_link_install(const CoreCalls* calls);

}  // namespace mp3
