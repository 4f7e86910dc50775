// Lookups over the generated Layer III tables by sampling rate.
#pragma once

#include <cstdint>

#include "mp3/core/tables/layer3_tables.h"

namespace mp3::tables {

// 0..8 in the order of scalefactor_bands (version index x 3 + sampling_frequency code), or -1
// for a rate that is not one of the nine.
int32_t rate_index(int32_t sample_rate);

// 0 MPEG-1 (32000 Hz and above), 1 MPEG-2 (16000 Hz and above), 2 MPEG-2.5; -1 for other rates.
int32_t version_index(int32_t sample_rate);

// The band table of a rate, or null for a rate that is not one of the nine.
const ScalefactorBands* bands_for_rate(int32_t sample_rate);

// Bit rate in bit/s of a bitrate_index (0..14) for a version index; -1 outside the table.
int32_t bitrate_bps(int32_t version_index, int32_t bitrate_index);

}  // namespace mp3::tables
