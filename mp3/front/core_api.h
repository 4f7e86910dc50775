// The table through which the front end reaches the Layer III core: nine slots filled with the
// operations of the build chosen for the processor (SSE2 or x87), refilled at every encoder open.
#pragma once

#include <cstdint>

#include "mp3/core/core_driver.h"
#include "mp3/front/kernel_table.h"

namespace mp3 {

inline constexpr int32_t kCoreInterfaceVersion = 0x630011;

using CoreOpenFn = int32_t (*)(CoreHandle*, const CoreSettings*);
using CoreCloseFn = void (*)(CoreHandle);
using CoreFlushFn = int32_t (*)(CoreHandle, uint8_t*, int32_t, int32_t*);
using CoreEncodeFn = int32_t (*)(CoreHandle, const float*, int32_t, uint8_t*, int32_t, int32_t*, const uint8_t*,
                                 int32_t*, int32_t*);
using CoreInfoFn = int32_t (*)(CoreHandle, CoreInfo*);
using CoreGetter5Fn = const int32_t* (*)(CoreHandle, int32_t*);
using CoreGetter6Fn = int64_t (*)(CoreHandle);
using CoreGetter7Fn = int32_t (*)(CoreHandle);
using CoreGetter8Fn = CoreHandle (*)(CoreHandle, RateStats**);

struct CoreApiTable {
  CoreOpenFn open;
  CoreCloseFn close;
  CoreFlushFn flush;
  CoreEncodeFn encode_granule;
  CoreInfoFn info;
  CoreGetter5Fn getter5;
  CoreGetter6Fn getter6;
  CoreGetter7Fn getter7;
  CoreGetter8Fn getter8;
};

// Process-wide; empty until the first core_api_init.
extern CoreApiTable core_api_table;

// Fills core_api_table for the given features (SSE2: the SSE2 build's open, flush and encode).
void core_api_install(const ProcessorFeatures& features);

// Installs the kernel table and the core table for this processor, writes the library's version
// to `library_version` when given, then compares: 0, or 3 when `version` is not 0x630011.
int32_t core_api_init(int32_t version, int32_t* library_version);
// As core_api_init but with the features given (tests inject processors without SSE2).
int32_t core_api_init(int32_t version, int32_t* library_version, const ProcessorFeatures& features);

// Re-installs core_api_table (not the kernel table) and opens through slot 0.
int32_t core_api_open(CoreHandle* handle, const CoreSettings* settings);
int32_t core_api_open(CoreHandle* handle, const CoreSettings* settings, const ProcessorFeatures& features);
void core_api_close(CoreHandle handle);
int32_t core_api_encode_granule(CoreHandle handle, const float* samples, int32_t count, uint8_t* output,
                                int32_t capacity, int32_t* produced, const uint8_t* ancillary,
                                int32_t* ancillary_pending, int32_t* marker_request);
int32_t core_api_info(CoreHandle handle, CoreInfo* info);

}  // namespace mp3
