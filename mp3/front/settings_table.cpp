/*
 * Builds a fixed two-level map, channel count first and sample rate second, and answers lookups
 * from it without changing it. A missing row is not an error: the result is 0 and found stays
 * false, so callers have to test both. The exception reporter is one process-wide pointer shared
 * by all tables.
 */
#include "mp3/front/settings_table.h"

namespace MP3 {

namespace {
SettingsTable::ExceptionReporter gReporter = nullptr;
}

SettingsTable::SettingsTable() {
  // Columns are channels, sample rate, minimum and maximum: two channels at 48000 accept 112000 to
  // 320000.
  const int32_t rows[][4] = {
      {1, 8000, 8000, 15999},     {1, 11025, 16000, 23999},  {1, 12000, 16000, 23999},  {1, 16000, 24000, 31999},
      {1, 22050, 24000, 55999},   {1, 24000, 24000, 55999},  {1, 32000, 40000, 320000}, {1, 44100, 56000, 320000},
      {1, 48000, 56000, 320000},  {2, 8000, 16000, 29999},   {2, 11025, 16000, 39999},  {2, 12000, 16000, 39999},
      {2, 16000, 24000, 55999},   {2, 22050, 40000, 95999},  {2, 24000, 40000, 95999},  {2, 32000, 96000, 320000},
      {2, 44100, 96000, 320000},  {2, 48000, 112000, 320000}, {6, 44100, 128000, 320000}, {6, 48000, 128000, 320000},
  };
  for (const auto& r : rows) Insert(r[0], r[1], r[2], r[3]);
}

void SettingsTable::Insert(int32_t channels, int32_t sample_rate, int32_t minimum, int32_t maximum) {
  rows_[channels].emplace(sample_rate, Range{minimum, maximum});  // an existing key is kept
}

int32_t SettingsTable::Lookup(const int32_t& sample_rate, const int32_t& channels, Range& range, bool& found) const {
  found = false;
  try {
    const auto by_channels = rows_.find(channels);
    if (by_channels == rows_.end()) return 0;
    const auto row = by_channels->second.find(sample_rate);
    if (row == by_channels->second.end()) return 0;
    // The range is written before found is set; when no row matches, the caller's range keeps its
    // old value.
    range = row->second;
    found = true;
    return 0;
  } catch (int32_t code) {
    return code;
  } catch (const std::exception& error) {
    // Exceptions that are neither int32_t nor std::exception pass through to the caller.
    return gReporter ? gReporter(error) : 1;
  }
}

void SettingsTable::SetExceptionReporter(ExceptionReporter reporter) { gReporter = reporter; }

}  // namespace MP3
