// The composition's sound as MP3 stream sound: the setup of the movie's stream sound, the render
// and encoding of the work area into one memory handle, and the blocks handed to the frames.
#pragma once

#include <cstdint>

#include "mp3/front/mp3_encoder.h"
#include "platform/tessary/mod_aur.h"
#include "plugin/export_settings.h"
#include "plugin/suite_table.h"

class CDirDlgIntProgress;
class SwfAnimation;
class SwfFrame;

namespace pelagon {

// What the frame loop needs to hand out the encoded bytes, and what the driver releases.
struct AudioStream {
  QXGP_MemHandle handle = nullptr;   // the encoded MP3 frames; freed by the driver
  bool locked = false;                // the handle is locked at base
  const uint8_t* cursor = nullptr;    // the next byte to emit
  uint32_t remaining = 0;             // encoded bytes not yet emitted
  uint16_t samples_per_mp3_frame = 0;
  uint32_t bytes_per_mp3_frame = 0;
  double samples_per_swf_frame = 0;
  int16_t latency = 0;
};

// The stream parameters that follow from the encoder's output rate and the bit rate.
struct StreamLayout {
  int32_t rate_code = 0;              // 1 below 22000 Hz, 2 below 44000 Hz, else 3
  uint16_t samples_per_mp3_frame = 0; // 576 below 32000 Hz, else 1152
  uint32_t bytes_per_mp3_frame = 0;   // (72 or 144) x bit rate / rate, truncated
  double samples_per_swf_frame = 0;   // rate / frame rate
};
StreamLayout LayoutForRate(int32_t output_rate, int32_t bit_rate, double frame_rate);

// The bit rate of Auto: the middle of the encoder's range for the rate and channel count, raised
// to a multiple of 8000. 0 with found false when the table has no row. Returns a host code.
QXErr AutoBitRate(int32_t sample_rate, int32_t channels, int32_t* bit_rate);

// Renders the sound of [start, start + duration) one second at a time at format's rate (the
// encoder's input rate) and encodes it into *handle; *total receives the count of encoded bytes.
// 517 on a cancel (the Stop button between seconds or the render-abort key inside a render).
QXErr EncodeCompAudio(const Z_Time& start, const Z_Time& duration, CDirDlgIntProgress* progress,
                      const SuiteTable* suites, MP3::Encoder* encoder, QXGP_ItemH comp_item,
                      const AUR_SoundFormat& format, QXGP_MemHandle* handle, uint32_t* total);

// Queues on frame the whole MP3 frames due by the end of it and carries the latency on. Each
// frame's length is read from its header (the nominal bytes_per_mp3_frame where the data has no
// valid header), so a block never splits a frame. 0, or
// QX_ERR_RANGE (nothing queued) when the block's sample count or the next latency does not fit
// its 16-bit field. Throws what SwfFrame::AddSoundStreamBlock throws.
QXErr EmitSoundStreamBlock(uint16_t samples_per_mp3_frame, uint32_t bytes_per_mp3_frame, double samples_per_swf_frame,
                           int16_t* latency, const uint8_t** cursor, uint32_t* remaining, SwfFrame* frame);

// The driver's audio setup and pass: the handle, the encoder, the movie's stream head and the
// encoded work area, ready for the frame loop (the handle locked). *bit_rate receives the bit
// rate in effect as soon as it is known. On failure the handle may exist and stays the
// caller's to free; 517 is a cancel.
QXErr RunAudioPass(const ExportSettings& settings, const SuiteTable* suites, CDirDlgIntProgress* progress,
                   QXGP_ItemH comp_item, const Z_Time& start, const Z_Time& duration, double frame_rate,
                   int32_t initial_latency, SwfAnimation* movie, AudioStream* stream, int32_t* bit_rate);

}  // namespace pelagon
