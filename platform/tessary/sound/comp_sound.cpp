// ORB_RenderCompSound: the composition's sound layers read from their WAV files, converted to the
// asked channel count and rate and mixed into a new world. A nested composition's layer brings the
// sound of that composition, shifted by the layer's start, cut to its in and out points and
// scaled by its level, down to any depth.
#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <new>
#include <numeric>
#include <tuple>
#include <vector>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_orb.h"
#include "platform/tessary/model/animated.h"
#include "platform/tessary/sound/sound_world.h"

namespace {

using tessary::model::Item;
using tessary::model::Layer;

double Seconds(const Z_Time& t) { return static_cast<double>(t.value) / static_cast<double>(t.scale); }

class SoundFile {
 public:
  explicit SoundFile(const std::string& path) { file_ = sf_open(path.c_str(), SFM_READ, &info_); }
  ~SoundFile() {
    if (file_) sf_close(file_);
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  bool ok() const { return file_ != nullptr && info_.channels > 0 && info_.samplerate > 0; }
  const SF_INFO& info() const { return info_; }

  // Frames [first, first + count) of the file, interleaved, silence outside the file.
  bool Read(int64_t first, int64_t count, std::vector<float>& out) {
    const int64_t ch = info_.channels;
    out.assign(static_cast<size_t>(count * ch), 0.0f);
    const int64_t from = std::max<int64_t>(first, 0), to = std::min<int64_t>(first + count, info_.frames);
    if (from >= to) return true;
    if (sf_seek(file_, from, SEEK_SET) < 0) return false;
    const sf_count_t got = sf_readf_float(file_, out.data() + (from - first) * ch, to - from);
    return got == to - from;
  }

 private:
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

// Interleaved frames of in_channels into out_channels (1 or 2): mono is the mean of all
// channels, stereo from mono doubles it, stereo from more keeps the first two.
std::vector<float> MapChannels(const std::vector<float>& in, int in_channels, int out_channels) {
  if (in_channels == out_channels) return in;
  const size_t frames = in.size() / static_cast<size_t>(in_channels);
  std::vector<float> out(frames * static_cast<size_t>(out_channels));
  for (size_t f = 0; f < frames; ++f) {
    const float* s = &in[f * static_cast<size_t>(in_channels)];
    if (out_channels == 1) {
      out[f] = std::accumulate(s, s + in_channels, 0.0f) / static_cast<float>(in_channels);
    } else {
      out[2 * f] = s[0];
      out[2 * f + 1] = in_channels == 1 ? s[0] : s[1];
    }
  }
  return out;
}

// Where a composition's sound lands in the rendered one: the top composition's time of the
// composition's time 0 (an exact fraction, the sum of the starts of the layers that nest it),
// the spans of top composition time that the nesting layers let through, and their summed levels.
struct Nesting {
  __int128 offset_num = 0, offset_den = 1;
  std::vector<std::pair<double, double>> spans;
  double level_db = 0;
};

__int128 Gcd(__int128 a, __int128 b) {
  if (a < 0) a = -a;
  while (b != 0) {
    const __int128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// The nesting of the composition that `layer` (a layer of a composition nested as `outer`) brings.
Nesting Inside(const Nesting& outer, const Layer& layer) {
  Nesting inner = outer;
  const double shift = static_cast<double>(outer.offset_num) / static_cast<double>(outer.offset_den);
  inner.spans.emplace_back(Seconds(layer.in_point) + shift, Seconds(layer.out_point) + shift);
  const Z_Time& st = layer.start_time;
  inner.offset_num = outer.offset_num * st.scale + static_cast<__int128>(st.value) * outer.offset_den;
  inner.offset_den = outer.offset_den * st.scale;
  const __int128 g = Gcd(inner.offset_num, inner.offset_den);
  if (g > 1) {
    inner.offset_num /= g;
    inner.offset_den /= g;
  }
  inner.level_db += layer.audio_level;
  return inner;
}

// Mixes one layer's sound into mix (frames x channels floats) for the output frames
// first_frame .. first_frame + frames - 1 at rate; `nesting` places the layer's composition.
QXErr MixLayer(const Layer& layer, const Item& source, const Nesting& nesting, int64_t first_frame, int32_t frames,
               int32_t rate, int32_t channels, std::vector<float>& mix) {
  SoundFile file(source.files.empty() ? std::string() : source.files[0]);
  if (!file.ok()) return QX_ERR_FILE;
  const int32_t src_rate = file.info().samplerate;
  const double ratio = static_cast<double>(rate) / src_rate;
  // Beyond what the converter serves (256 times up or down), refused before anything is read.
  if (src_rate != rate && src_is_valid_ratio(ratio) == 0) return QX_ERR_UNSUPPORTED;
  // Source position of the first output frame, (first_frame / rate - start) x src_rate, as a
  // whole part and a fraction worked out exactly, so that renders of neighbouring spans agree on
  // which source frame comes next. The start is the layer's own plus its composition's offset.
  const Nesting placed = Inside(nesting, layer);
  const __int128 num = (static_cast<__int128>(first_frame) * placed.offset_den - placed.offset_num * rate) * src_rate;
  const __int128 den = static_cast<__int128>(rate) * placed.offset_den;
  __int128 whole = num / den;
  if (num % den != 0 && num < 0) --whole;
  const double fraction = static_cast<double>(num - whole * den) / static_cast<double>(den);
  // Padding on both sides keeps the converter's edges out of the span, so that consecutive
  // renders join seamlessly; a multiple of src_rate / gcd makes it a whole number of output frames.
  // Rates of little common measure make that step long (every pair of the usual rates, up to
  // 384000 Hz, has one of 5120 frames or less): past 8192 the padding stays 2048 frames and the
  // offset below is rounded to the nearest output frame, so that what is read never grows with
  // the rates' ratio.
  constexpr int64_t kPad = 2048, kMaxExactStep = 8192;
  const int64_t step = src_rate / std::gcd(src_rate, rate);
  const int64_t pad = src_rate == rate ? 0 : step <= kMaxExactStep ? ((kPad + step - 1) / step) * step : kPad;
  const int64_t read_first = static_cast<int64_t>(whole) - pad;
  const int64_t read_count = static_cast<int64_t>(std::ceil(frames / ratio)) + 2 * pad + 2;
  std::vector<float> raw;
  if (!file.Read(read_first, read_count, raw)) return QX_ERR_FILE;
  std::vector<float> in = MapChannels(raw, file.info().channels, channels);
  raw.clear();

  std::vector<float> converted;
  int64_t offset = 0;  // output index of output frame 0 within converted
  if (src_rate == rate) {
    converted.swap(in);
  } else {
    const int64_t out_frames = static_cast<int64_t>(std::ceil(read_count * ratio)) + 16;
    converted.assign(static_cast<size_t>(out_frames * channels), 0.0f);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(read_count);  // libsamplerate's own type
    data.data_out = converted.data();
    data.output_frames = static_cast<long>(out_frames);
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, channels) != 0) return QX_ERR_GENERIC;
    converted.resize(static_cast<size_t>(data.output_frames_gen * channels));
  }
  offset = static_cast<int64_t>(std::llround((static_cast<double>(pad) + fraction) * ratio));

  const double gain = std::pow(10.0, placed.level_db / 20.0);
  for (int32_t k = 0; k < frames; ++k) {
    const double t = static_cast<double>(first_frame + k) / rate;
    if (std::any_of(placed.spans.begin(), placed.spans.end(),
                    [t](const std::pair<double, double>& span) { return t < span.first || t >= span.second; }))
      continue;
    const int64_t j = offset + k;
    if (j < 0 || static_cast<size_t>((j + 1) * channels) > converted.size()) continue;
    for (int32_t c = 0; c < channels; ++c)
      mix[static_cast<size_t>(k) * channels + c] += static_cast<float>(gain) * converted[static_cast<size_t>(j * channels + c)];
  }
  return QX_ERR_NONE;
}

int16_t ToSample(float v) {
  const float scaled = std::nearbyint(v * 32768.0f);
  if (!(scaled > -32768.0f)) return -32768;  // also NaN
  if (scaled > 32767.0f) return 32767;
  return static_cast<int16_t>(scaled);
}

// The sound of the compositions nested in one render, by composition and placement: a composition
// that several layers place alike (as a chain of compositions that each hold the next twice does)
// is mixed once and added for each, so that such a chain costs time linear in its depth. What it
// keeps is bounded; past the bound a composition is mixed again where it sounds.
class NestedMixes {
 public:
  const std::vector<float>* Find(const tessary::model::Composition& comp, const Nesting& nesting) const {
    auto it = mixes_.find(KeyOf(comp, nesting));
    return it == mixes_.end() ? nullptr : &it->second;
  }
  void Keep(const tessary::model::Composition& comp, const Nesting& nesting, std::vector<float> mix) {
    const int64_t size = static_cast<int64_t>(mix.size() * sizeof(float));
    if (kept_bytes_ + size > kMaxBytes) return;
    kept_bytes_ += size;
    mixes_.emplace(KeyOf(comp, nesting), std::move(mix));
  }

 private:
  static constexpr int64_t kMaxBytes = int64_t{128} << 20;
  struct Key {
    const tessary::model::Composition* comp;
    __int128 offset_num, offset_den;
    std::vector<std::pair<double, double>> spans;
    double level_db;
    bool operator<(const Key& o) const {
      return std::tie(comp, offset_num, offset_den, spans, level_db) <
             std::tie(o.comp, o.offset_num, o.offset_den, o.spans, o.level_db);
    }
  };
  static Key KeyOf(const tessary::model::Composition& comp, const Nesting& n) {
    return {&comp, n.offset_num, n.offset_den, n.spans, n.level_db};
  }
  std::map<Key, std::vector<float>> mixes_;
  int64_t kept_bytes_ = 0;
};

// Every audible sound layer of comp and of the compositions nested in it, mixed into mix.
QXErr MixComposition(const tessary::model::Composition& comp, const Nesting& nesting, int64_t first_frame,
                     int32_t frames, int32_t rate, int32_t channels, std::vector<float>& mix, NestedMixes& nested) {
  for (const auto& layer : comp.layers) {
    if (!layer->audio || layer->guide || !layer->source) continue;
    QXErr e = QX_ERR_NONE;
    if (layer->source->kind == Item::Kind::kSound) {
      e = MixLayer(*layer, *layer->source, nesting, first_frame, frames, rate, channels, mix);
    } else if (layer->source->kind == Item::Kind::kComposition && layer->source->comp) {
      const tessary::model::Composition& inner = *layer->source->comp;
      const Nesting placed = Inside(nesting, *layer);
      const std::vector<float>* sound = nested.Find(inner, placed);
      std::vector<float> own;
      if (!sound) {
        own.assign(mix.size(), 0.0f);
        e = MixComposition(inner, placed, first_frame, frames, rate, channels, own, nested);
        sound = &own;
      }
      if (!e) std::transform(mix.begin(), mix.end(), sound->begin(), mix.begin(), std::plus<float>());
      if (!e && sound == &own) nested.Keep(inner, placed, std::move(own));
    }
    if (e) return e;
  }
  return QX_ERR_NONE;
}

}  // namespace

QX_API QXErr ORB_RenderCompSound(QXGP_ItemH comp_item, int32_t, void*, const Z_Time* start, const Z_Time* duration,
                                 const AUR_SoundFormat* format, AUR_WorldH* world) {
  if (world) *world = nullptr;
  const Item* item = tessary::host::FindItem(comp_item);
  if (!item || !item->comp || !start || !duration || !format || !world) return QX_ERR_PARAMETER;
  if (format->encoding != AUR_Encoding_SIGNED || format->bytes_per_sample != 2 || format->sample_rate < 1 ||
      format->sample_rate > 192000 || (format->channels != 1 && format->channels != 2))
    return QX_ERR_UNSUPPORTED;
  if (start->scale == 0 || duration->scale == 0 || duration->value < 0) return QX_ERR_PARAMETER;
  const int64_t frames = tessary::sound::FramesOfSpan(*start, *duration, format->sample_rate);
  if (frames < 0) return QX_ERR_RANGE;
  if (ORB_G.callback)
    if (QXErr abort = ORB_G.callback(ORB_G.callback_refcon, 0, nullptr)) return abort;

  const int64_t first = tessary::sound::FrameAtTime(*start, format->sample_rate);
  auto* w = new (std::nothrow) AUR_WorldOpaque;
  if (!w) return QX_ERR_OUT_OF_MEMORY;
  try {
    std::vector<float> mix(static_cast<size_t>(frames) * static_cast<size_t>(format->channels), 0.0f);
    NestedMixes nested;
    if (QXErr e = MixComposition(*item->comp, Nesting{}, first, static_cast<int32_t>(frames), format->sample_rate,
                                 format->channels, mix, nested)) {
      delete w;
      return e;
    }
    w->format = *format;
    w->frames = static_cast<int32_t>(frames);
    w->samples.resize(mix.size());
    std::transform(mix.begin(), mix.end(), w->samples.begin(), ToSample);
  } catch (const std::bad_alloc&) {
    delete w;
    return QX_ERR_OUT_OF_MEMORY;
  }
  *world = tessary::sound::Worlds().Add(w);
  return QX_ERR_NONE;
}
