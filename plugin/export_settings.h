// The user's export options, kept in the host's preferences under "KRVNPelagon" as decimal
// text, and the hidden preferences that are read where they are used and never written.
#pragma once

#include <cstdint>

#include "plugin/suite_table.h"

namespace pelagon {

enum ExportOption : uint32_t {
  kOptionIgnoreUnsupported = 1,
  kOptionLoop = 2,
  kOptionPreventImport = 4,
  kOptionObjectNames = 8,
  kOptionWebLinks = 16,
  kOptionFlattenArtwork = 32,
};

struct ExportSettings {
  uint32_t flags = kOptionIgnoreUnsupported;
  int32_t jpeg_quality = 5;       // 0 lowest .. 10 highest
  int32_t sample_rate_index = 1;  // 0 11025 Hz, 1 22050 Hz, 2 44100 Hz
  int32_t channels_index = 0;     // 0 mono, 1 stereo
  int32_t bit_rate = 0;           // bits per second; 0 Auto
  uint8_t export_audio = 0;
  uint8_t dialog_accepted = 0;    // set by the options dialog on OK; never stored
  uint16_t reserved = 0;
};

extern ExportSettings gExportSettings;

inline constexpr const char* kPreferencesSection = "KRVNPelagon";

// Reads the six stored fields. A stored value outside what the dialog and the encoder accept
// (JPEG quality outside 0..10, a sample-rate index outside 0..2, a channels index outside 0..1,
// a negative bit rate) is replaced by its default, so that no later step has to cope with it.
QXErr ReadExportSettings(ExportSettings* settings, const SuiteTable* suites);
QXErr WriteExportSettings(const ExportSettings* settings, const SuiteTable* suites);

QXErr ReadFlattenSettings(const SuiteTable* suites, int32_t* flags, int32_t* threshold, int32_t* clip);
QXErr ReadInitialAudioStreamValue(const SuiteTable* suites, int32_t* value);
QXErr ReadAddClippingObjects(const SuiteTable* suites, bool* on);
QXErr ReadEmbedSwfInReport(const SuiteTable* suites, bool* on);
QXErr ReadSwfFileCreator(const SuiteTable* suites, uint32_t* creator);

// The four bytes of the text, in text order, as the bytes of a 32-bit value in memory.
uint32_t StringToFourCharCode(const char* text);

}  // namespace pelagon
