// The Layer III core: its state, open and close, and the granule driver that runs one granule
// per call through input, stereo pre-processing and analysis, and quantises and formats the
// granule of the previous call. Two builds of one design share this code; they differ in the
// quantiser kernels the state carries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mp3/core/frame_formatter.h"
#include "mp3/core/granule_records.h"
#include "mp3/front/core_settings.h"

namespace mp3 {

struct CoreState;
struct RateStats;

// Results of core_encode_granule.
inline constexpr int32_t kCoreOk = 0;
inline constexpr int32_t kCoreBadCount = 1;
inline constexpr int32_t kCoreSmallCapacity = 2;
inline constexpr int32_t kCoreInternalFault = 3;  // a record the formatter refused; never expected
inline constexpr int32_t kCoreOverCapacity = 4;
inline constexpr int32_t kCoreBadAncillary = 5;
inline constexpr int32_t kCoreDrained = -2;

inline constexpr int32_t kCoreDelay = 1201;

using CoreHandle = CoreState*;

// The two builds' own operations.
int32_t core_open_sse2(CoreHandle* handle, const CoreSettings* settings);
int32_t core_open_x87(CoreHandle* handle, const CoreSettings* settings);
// Writes every queued frame (missing main data zero-filled) into output of capacity bytes and
// sets *bytes: 0, 1 without handle or count place, 2 for a capacity below the minimum capacity
// (nothing written, *bytes untouched), 3 for a formatter fault.
int32_t core_flush_sse2(CoreHandle handle, uint8_t* output, int32_t capacity, int32_t* bytes);
int32_t core_flush_x87(CoreHandle handle, uint8_t* output, int32_t capacity, int32_t* bytes);
int32_t core_encode_granule_sse2(CoreHandle handle, const float* samples, int32_t count, uint8_t* output,
                                 int32_t capacity, int32_t* produced, const uint8_t* ancillary,
                                 int32_t* ancillary_pending, int32_t* marker_request);
int32_t core_encode_granule_x87(CoreHandle handle, const float* samples, int32_t count, uint8_t* output,
                                int32_t capacity, int32_t* produced, const uint8_t* ancillary,
                                int32_t* ancillary_pending, int32_t* marker_request);

// Shared by both builds.
void core_close(CoreHandle handle);
int32_t core_info(CoreHandle handle, CoreInfo* info);
// Count and lengths of the frames the last call emitted.
const int32_t* core_getter5(CoreHandle handle, int32_t* count);
int64_t core_getter6(CoreHandle handle);
int32_t core_getter7(CoreHandle handle);
CoreHandle core_getter8(CoreHandle handle, RateStats** statistics);

}  // namespace mp3
