/*
 * Routes core calls through one process-wide table of function pointers. Initialisation and each
 * open fill the table from the processor's features, and the remaining calls simply forward
 * through it. One of those two must therefore run before encoding or asking for info; only close
 * tolerates an empty table.
 */
#include "mp3/front/core_api.h"

namespace mp3 {

CoreApiTable core_api_table = {};

void core_api_install(const ProcessorFeatures& features) {
  // Only open, flush and encode_granule come in two builds; they are switched together, while the
  // other slots are the same for both.
  const bool sse2 = features.sse2;
  core_api_table.open = sse2 ? core_open_sse2 : core_open_x87;
  core_api_table.close = core_close;
  core_api_table.flush = sse2 ? core_flush_sse2 : core_flush_x87;
  core_api_table.encode_granule = sse2 ? core_encode_granule_sse2 : core_encode_granule_x87;
  core_api_table.info = core_info;
  core_api_table.getter5 = core_getter5;
  core_api_table.getter6 = core_getter6;
  core_api_table.getter7 = core_getter7;
  core_api_table.getter8 = core_getter8;
}

int32_t core_api_init(int32_t version, int32_t* library_version, const ProcessorFeatures& features) {
  kernel_table_install(features);
  core_api_install(features);
  if (library_version != nullptr) *library_version = kCoreInterfaceVersion;
  // A mismatch is reported only after both tables are installed and the version is written, so the
  // caller can still read which version it has.
  return version == kCoreInterfaceVersion ? 0 : 3;
}

int32_t core_api_init(int32_t version, int32_t* library_version) {
  return core_api_init(version, library_version, processor_features());
}

int32_t core_api_open(CoreHandle* handle, const CoreSettings* settings, const ProcessorFeatures& features) {
  // Refilling affects the shared table, and so also later calls on handles that are already open.
  core_api_install(features);
  return core_api_table.open(handle, settings);
}

int32_t core_api_open(CoreHandle* handle, const CoreSettings* settings) {
  return core_api_open(handle, settings, processor_features());
}

void core_api_close(CoreHandle handle) {
  if (core_api_table.close != nullptr) core_api_table.close(handle);
}

int32_t core_api_encode_granule(CoreHandle handle, const float* samples, int32_t count, uint8_t* output,
                                int32_t capacity, int32_t* produced, const uint8_t* ancillary,
                                int32_t* ancillary_pending, int32_t* marker_request) {
  return core_api_table.encode_granule(handle, samples, count, output, capacity, produced, ancillary,
                                       ancillary_pending, marker_request);
}

int32_t core_api_info(CoreHandle handle, CoreInfo* info) { return core_api_table.info(handle, info); }

}  // namespace mp3
