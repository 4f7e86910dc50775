// The core's own state (one per handle). Only the driver and its tests look inside.
#pragma once

#include <cstdint>

#include "mp3/core/bitrate_scheduler.h"
#include "mp3/core/core_driver.h"
#include "mp3/core/psy_state.h"
#include "mp3/core/quant_granule.h"
#include "mp3/core/quant_state.h"

namespace mp3 {

struct LookaheadQueue {
  int32_t length;
  GranuleRecord* records;  // `length` records; the links give the order
  PsyResult* results;      // length / 2 + 1 results
};

struct CoreState {
  CoreSettings settings;
  QuantState* quant;
  QuantRecord* records[2];
  PsyState* psy;
  GranuleRecord* middle;
  GranuleRecord* head;
  GranuleRecord* tail;
  FrameSizeTable* sizes;
  FrameFormatter* formatter;
  StereoGroups groups;
  int32_t side_bits;
  int32_t granules_per_frame;
  int32_t min_capacity;
  int32_t delay;
  float* mono_work;  // 1152 floats, one coded channel only
  int32_t input_granules;
  int32_t mode_extension;
  int32_t bitrate_index;
  int32_t padding;
  int32_t frame_length_bits;
  int32_t bits_used;
  int32_t running;
  int32_t ancillary_bits_per_frame;
  int32_t ancillary_mode;
  int32_t granule_ancillary_bits[2];
  int64_t marker_position;
  // Implementation's own:
  LookaheadQueue queue;
  int32_t quantised_granules;
  int32_t drained;
  int32_t owns_statistics;
  int32_t channel_bits[2];
};

}  // namespace mp3
