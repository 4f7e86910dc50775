/*
 * Turns the composition's sound into MP3 bytes in one memory handle, then hands them out in
 * blocks, one movie frame at a time. RunAudioPass comes first: it opens the encoder, fills in the
 * movie's stream head, has EncodeCompAudio fill the handle second by second, and leaves the handle
 * locked with the stream's cursor on its first byte. The frame loop then calls
 * EmitSoundStreamBlock, which moves cursor, remaining and latency forward together. Rendering uses
 * the encoder's input rate, while block sizes and the stream head follow its output rate, which
 * may be higher.
 */
#include "plugin/audio_pass.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "plugin/guarded_call.h"
#include "plugin/localized_strings.h"
#include "plugin/mem_handle_output.h"
#include "plugin/mp3_frame_length.h"
#include "plugin/options_dialog.h"
#include "platform/tessary/mod_orb.h"
#include "platform/tessary/mod_tesshost.h"
#include "platform/tessary/mod_z.h"
#include "swf/model/animation.h"
#include "swf/model/frame.h"
#include "swf/model/sound.h"

namespace pelagon {

namespace {

constexpr int32_t kSite = 14;


// Once a step returns an error the later steps are skipped, but the unlock and disposal at the end
// still run. The first error is the one returned; a cleanup error counts only when nothing failed
// before it.
QXErr RenderAndEncodeChunk(const Z_Time& start, const Z_Time& chunk, bool last, MP3::Encoder* encoder,
                           QXGP_ItemH comp_item, const AUR_SoundFormat& format, MP3::IOutput* output) {
  AUR_WorldH world = nullptr;
  QXErr result = ORB_RenderCompSound(comp_item, 0, nullptr, &start, &chunk, &format, &world);
  if (!result) result = AUR_Extend(&start, &chunk, world);
  void* samples = nullptr;
  bool locked = false;
  if (!result) {
    result = AUR_LockBuffer(0, world, &samples);
    locked = result == kErrNone;
  }
  AUR_SoundFormat got{};
  int32_t frames = 0;
  if (!result) result = AUR_GetWorldInfo(world, &got, &frames);
  if (!result) {
    // The size comes from the format the world reports, not from the one asked for. Two bytes per
    // sample, 2 channels and 22050 frames make 88200 bytes.
    const uint32_t bytes = static_cast<uint32_t>(got.bytes_per_sample) * static_cast<uint32_t>(got.channels) *
                           static_cast<uint32_t>(frames);
    result = encoder->Encode(samples, &bytes, output);
    // Only the final chunk is followed by a call with no samples and a count of zero, the end of
    // the input.
    if (!result && last) {
      const uint32_t none = 0;
      result = encoder->Encode(nullptr, &none, output);
    }
  }
  // Kept apart from world, because a world can exist without its buffer having been locked. The
  // unlock has to come before the disposal.
  if (locked) {
    const QXErr e = AUR_UnlockBuffer(world);
    if (!result) result = e;
  }
  if (world) {
    const QXErr e = AUR_DisposeWorld(world);
    if (!result) result = e;
  }
  return result;
}

}  // namespace

// At 44100 Hz, 128000 bits per second and 30 frames per second this gives rate code 3, 1152
// samples and 417 bytes per MP3 frame (18432000 / 44100, truncated) and 1470 samples per movie
// frame. The last value keeps its fraction. output_rate must not be 0, as it divides an integer.
StreamLayout LayoutForRate(int32_t output_rate, int32_t bit_rate, double frame_rate) {
  StreamLayout l;
  l.rate_code = output_rate < 22000 ? 1 : (output_rate < 44000 ? 2 : 3);
  // The frame size changes at 32000 Hz, not where the rate code does: 24000 Hz and 32000 Hz both
  // have code 2, but 576 and 1152 samples.
  const bool low = output_rate < 32000;
  l.samples_per_mp3_frame = low ? 576 : 1152;
  l.bytes_per_mp3_frame = static_cast<uint32_t>((low ? 72u : 144u) * static_cast<uint32_t>(bit_rate) /
                                                static_cast<uint32_t>(output_rate));
  l.samples_per_swf_frame = output_rate / frame_rate;
  return l;
}

// A range of 8000 to 160000 has its middle at 84000; 83999 / 8000 is 10, so the result is 11 x
// 8000 = 88000. Taking 1 off first leaves a middle that is already a multiple, such as 96000,
// where it is.
QXErr AutoBitRate(int32_t sample_rate, int32_t channels, int32_t* bit_rate) {
  MP3::SettingsTable::Range range{0, 0};
  bool found = false;
  if (QXErr e = GetBitRateQueryEncoder().Lookup(sample_rate, channels, range, found)) return e;
  if (!found) range = {0, 0};
  *bit_rate = (((range.first + range.second) / 2 - 1) / 8000 + 1) * 8000;
  return kErrNone;
}

QXErr EncodeCompAudio(const Z_Time& start_time, const Z_Time& duration, CDirDlgIntProgress* progress,
                      const SuiteTable* suites, MP3::Encoder* encoder, QXGP_ItemH comp_item,
                      const AUR_SoundFormat& format, QXGP_MemHandle* handle, uint32_t* total_out) {
  const uint32_t scale = duration.scale ? duration.scale : 1;
  const int64_t value = duration.value > 0 ? duration.value : 0;
  // Rounded up so that a part of a second counts as a chunk: 5/2 seconds gives (5 + 2 - 1) / 2 =
  // 3. The count feeds the progress bar; the loop below goes by the remaining time.
  const int32_t chunks = static_cast<int32_t>((value + scale - 1) / scale);
  if (QXErr e = GuardedHost([&] { progress->SetNewProgress(1, chunks); })) return e;
  uint32_t total = 0;
  // One output serves all chunks, so their bytes end up in the same handle and the same total.
  MP3::MemHandleOutput<MP3::NoxType> output(suites->memory, handle, &total);
  const Z_Time one_second{1, 1};
  Z_Time start = start_time, remaining = duration;
  int32_t counter = 1;
  for (;;) {
    const Z_Time zero{0, 1};
    int32_t order = 0;
    if (QXErr e = Z_CompareTime(&remaining, &zero, &order)) return e;
    if (order <= 0) break;
    if (QXErr e = Z_CompareTime(&remaining, &one_second, &order)) return e;
    // The final chunk takes what is left: 2.5 seconds are rendered as 1, 1 and 0.5.
    const Z_Time chunk = order < 0 ? remaining : one_second;
    Z_Time left{0, 1};
    if (QXErr e = Z_SubTime(&remaining, &chunk, &left)) return e;
    remaining = left;
    if (QXErr e = Z_CompareTime(&remaining, &zero, &order)) return e;
    // Known before the chunk is rendered, because the encoder must get its end of input together
    // with the final samples. A duration of zero leaves the loop earlier, with nothing encoded.
    const bool last = order <= 0;
    QXErr result = kErrNone;
    if (QXErr e = GuardedHost([&] {
          result = RenderAndEncodeChunk(start, chunk, last, encoder, comp_item, format, &output);
        }))
      return e;
    // The chunk's own error code travels through result, apart from what GuardedHost itself
    // returns, so both are checked.
    if (result) return result;
    Z_Time next{0, 1};
    if (QXErr e = Z_AddTime(&start, &chunk, &next)) return e;
    start = next;
    bool cancel = false;
    if (QXErr e = GuardedHost([&] {
          progress->SetNewProgress(counter, chunks);
          progress->ProcessProgressEvent();
          cancel = progress->CheckForCancel();
        }))
      return e;
    ++counter;
    // Leaves *total_out unset, so the bytes encoded so far are not announced to the caller.
    if (cancel) return kErrUserCancel;
  }
  *total_out = total;
  return kErrNone;
}

QXErr EmitSoundStreamBlock(uint16_t samples_per_mp3_frame, uint32_t bytes_per_mp3_frame, double samples_per_swf_frame,
                           int16_t* latency, const uint8_t** cursor, uint32_t* remaining, SwfFrame* frame) {
  if (samples_per_mp3_frame == 0 || bytes_per_mp3_frame == 0) return QX_ERR_PARAMETER;
  // With 1470 samples per movie frame, 1152 per MP3 frame and latency 0, the first block takes one
  // MP3 frame and carries 318 on, then 636, then 954. The fourth movie frame needs 2424 samples,
  // takes two MP3 frames and carries 120.
  const double needed = *latency + samples_per_swf_frame;
  const double spm = samples_per_mp3_frame;
  // The most MP3 frames whose samples do not pass needed by one sample or more:
  // trunc(needed - n x spm) >= 0, i.e. n x spm < needed + 1 (none when needed is below 0).
  const double bound = std::ceil((needed + 1) / spm) - 1;
  // The estimate is capped before the cast; the two loops after it test the exact condition, so
  // rounding in the division cannot leave it one frame off.
  int64_t wanted = bound <= 0 ? 0 : (bound > 1e9 ? 1000000000 : static_cast<int64_t>(bound));
  while (wanted > 0 && std::trunc(needed - static_cast<double>(wanted) * spm) < 0) --wanted;
  while (wanted < 1000000000 && std::trunc(needed - static_cast<double>(wanted + 1) * spm) >= 0) ++wanted;
  // Whole frames as the encoder wrote them, each measured from its header; data without a valid
  // header is taken in steps of the nominal frame size.
  int64_t n = 0;
  uint32_t bytes = 0;
  while (n < wanted) {
    uint32_t frame_samples = 0;
    uint32_t length = Mp3FrameLength(*cursor + bytes, *remaining - bytes, &frame_samples);
    if (length == 0 || frame_samples != samples_per_mp3_frame) length = bytes_per_mp3_frame;
    // Ends the block at the last whole frame that the data still holds. It also keeps bytes within
    // *remaining, on which the unsigned subtractions above depend.
    if (length > *remaining - bytes) break;
    bytes += length;
    ++n;
  }
  // Counts the frames found, not those wanted, so samples that the data could not supply stay in
  // the latency.
  const int64_t samples = n * samples_per_mp3_frame;
  const double next = std::trunc(samples_per_swf_frame - static_cast<double>(samples) + *latency);
  // Past these limits the block's count or the next seek would wrap in its 16-bit field.
  if (samples > std::numeric_limits<uint16_t>::max() || !(next >= std::numeric_limits<int16_t>::min()) ||
      next > std::numeric_limits<int16_t>::max())
    return QX_ERR_RANGE;
  if (n > 0) {
    // Comes before the cursor moves: if it throws, cursor, remaining and latency are unchanged.
    frame->AddSoundStreamBlock(static_cast<uint32_t>(samples), *latency, *cursor, bytes);
    *cursor += bytes;
    *remaining -= bytes;
  }
  *latency = static_cast<int16_t>(next);
  return kErrNone;
}

QXErr RunAudioPass(const ExportSettings& settings, const SuiteTable* suites, CDirDlgIntProgress* progress,
                   QXGP_ItemH comp_item, const Z_Time& start, const Z_Time& duration, double frame_rate,
                   int32_t initial_latency, SwfAnimation* movie, AudioStream* stream, int32_t* bit_rate_out) {
  const QXGP_MemorySuite1* memory = suites->memory;
  if (!memory) return QX_ERR_MISSING_SUITE;
  // 13a to 13d: the handle, the input format and the bit rate.
  if (QXErr e = memory->NewMemHandle(gPluginId, LStr(85), 0x2000, 1, &stream->handle)) return e;
  int32_t input_rate = 22050;
  SampleRateFromIndex(settings.sample_rate_index, &input_rate);
  const int32_t channels = settings.channels_index == 0 ? 1 : 2;
  AUR_SoundFormat format{input_rate, AUR_Encoding_SIGNED, 2, channels};
  int32_t bit_rate = settings.bit_rate;
  if (bit_rate == 0)
    if (QXErr e = AutoBitRate(input_rate, channels, &bit_rate)) return e;
  *bit_rate_out = bit_rate;

  // 13e: the encoder. The host renders at the rate the encoder was opened with; the output rate
  // (which the encoder may raise for the bit rate) sets the stream head and the frame sizes.
  std::unique_ptr<MP3::Encoder> encoder;
  int32_t output_rate = input_rate;
  QXErr result = GuardedHost([&] {
    const int rate_mode = 0, in_rate = input_rate, rate = bit_rate, ch = channels;
    const short bytes_per_sample = 2, sample_format = 2;
    encoder = std::make_unique<MP3::Encoder>(in_rate, rate, ch, rate_mode, bytes_per_sample, sample_format);
    output_rate = encoder->OutputSampleRate();
  });
  if (result) return result;
  const StreamLayout layout = LayoutForRate(output_rate, bit_rate, frame_rate);
  // Written as a negated comparison so that a NaN is refused too. At 44100 Hz, 0.5 frames per
  // second would need 88200 samples and is refused, while 1 frame per second passes.
  if (!(layout.samples_per_swf_frame < 65536.0)) {
    char rate_text[32], samples_text[32], hz_text[16], text[512];
    std::snprintf(rate_text, sizeof rate_text, "%g", frame_rate);
    std::snprintf(samples_text, sizeof samples_text, "%.0f", std::min(layout.samples_per_swf_frame, 1e15));
    std::snprintf(hz_text, sizeof hz_text, "%d", static_cast<int>(output_rate));
    Q_SubString(text, sizeof text, LStr(196), rate_text, samples_text, hz_text);
    ReportToUser(suites, text);
    return QX_ERR_RANGE;
  }

  // 13f: the stream head, then the render and the encoding of the work area.
  result = Guarded(kSite, suites, [&] {
    SwfStreamSound* sound = movie->GetStreamSound();
    sound->Use();
    SwfStreamSound::Format& f = sound->mFormat;
    f.compression = 2;
    f.rate = static_cast<uint32_t>(layout.rate_code);
    f.sampleSize = 1;
    f.soundType = settings.channels_index != 0 ? 1 : 0;
    f.samplesPerBlock = static_cast<uint32_t>(layout.samples_per_swf_frame);
    // Keeps the low 16 bits: 70000 becomes 4464. The stream's own latency is cut the same way
    // below, so the head and the first block start from one value.
    f.latencySeek = static_cast<int16_t>(static_cast<uint16_t>(initial_latency & 0xFFFF));
    sound->CreateTags();
  });
  if (result) return result;
  stream->samples_per_mp3_frame = layout.samples_per_mp3_frame;
  stream->bytes_per_mp3_frame = layout.bytes_per_mp3_frame;
  stream->samples_per_swf_frame = layout.samples_per_swf_frame;
  stream->latency = static_cast<int16_t>(static_cast<uint16_t>(initial_latency & 0xFFFF));
  result = GuardedHost([&] { progress->SetStatusText(LStr(42)); });
  uint32_t total = 0;
  if (!result)
    result = EncodeCompAudio(start, duration, progress, suites, encoder.get(), comp_item, format, &stream->handle, &total);
  encoder.reset();  // 13g
  if (result) return result;

  // 13h
  void* base = nullptr;
  // The cursor points into the locked block and holds only as long as the lock does, so the handle
  // is locked after the encoding has finished writing to it.
  if (QXErr e = memory->LockMemHandle(stream->handle, &base)) return e;
  stream->locked = true;
  stream->cursor = static_cast<const uint8_t*>(base);
  stream->remaining = total;
  return kErrNone;
}

}  // namespace pelagon
