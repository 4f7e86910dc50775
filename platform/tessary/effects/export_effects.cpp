#include "platform/tessary/effects/export_effects.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <stdexcept>

#include "platform/tessary/effects/effect_params.h"
#include "platform/tessary/fx_export_protocol.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/text/text_engine.h"

namespace tessary::effects {
namespace {

// ---- path text ----

struct PathPoint {
  double x, y, degrees;
};

// The point at distance d along the polyline and its direction; past the end the last
// segment goes on.
PathPoint AlongPath(const std::vector<model::Vec2>& path, double d) {
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const double dx = path[i + 1][0] - path[i][0], dy = path[i + 1][1] - path[i][1];
    const double length = std::hypot(dx, dy);
    if (length <= 0) continue;
    if (d <= length || i + 2 == path.size()) {
      const double f = d / length;
      return {path[i][0] + dx * f, path[i][1] + dy * f, std::atan2(dy, dx) * 180.0 / M_PI};
    }
    d -= length;
  }
  return {path.front()[0], path.front()[1], 0};
}

// The code the character has in the font's script encoding (code page 1252 for the fonts
// here): Latin-1 codes are themselves, others unknown.
uint8_t ScriptCode(char32_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF) ? static_cast<uint8_t>(c) : '?'; }

void RotationAbout(double x, double y, double degrees, double m[4][4]) {
  const double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1 : 0;
  m[0][0] = c;
  m[0][1] = s;
  m[1][0] = -s;
  m[1][1] = c;
  // Row vectors: (p - q) R + q.
  m[3][0] = x - (x * c - y * s);
  m[3][1] = y - (x * s + y * c);
}

QXErr PathText(const model::Effect& effect, void* data) {
  auto& r = *static_cast<EffectExportCommand*>(data);
  const PathTextParams p = ReadPathTextParams(effect);
  const int32_t command = EffectField<int32_t>(r, 0), index = EffectField<int32_t>(r, 4);
  const std::vector<PathChar> chars = LayOutPathText(p);
  const auto char_at = [&]() -> const PathChar* {
    return index >= 0 && static_cast<size_t>(index) < chars.size() ? &chars[static_cast<size_t>(index)] : nullptr;
  };
  switch (command) {
    case kPathTextHandshake: SetEffectField<int16_t>(r, 8, p.handshake); return QX_ERR_NONE;
    case kPathTextFont: SetEffectField<MIVContainerHandle>(r, 8, chars.empty() ? nullptr : chars[0].c.font); return QX_ERR_NONE;
    case kPathTextStyle:
      SetEffectField<int16_t>(r, 8, p.mode);
      SetEffectField<double>(r, 10, p.stroke_width);
      std::memcpy(r.bytes + 18, p.stroke, 4);
      return QX_ERR_NONE;
    case kPathTextOptions:
      SetEffectField<int32_t>(r, 8, p.options);
      r.bytes[12] = p.composite_on_original ? 1 : 0;
      return QX_ERR_NONE;
    case kPathTextItemList: SetEffectField<int32_t>(r, 8, static_cast<int32_t>(chars.size())); return QX_ERR_NONE;
    case kPathTextFillColor: std::memcpy(r.bytes + 8, p.fill, 4); return QX_ERR_NONE;
    case kPathTextFontSize: {
      const double fixed = std::round(p.document.size * 65536.0);
      SetEffectField<int32_t>(r, 8, static_cast<int32_t>(std::min(fixed, 2147483647.0)));
      return QX_ERR_NONE;
    }
    case kPathTextLayoutFlags:
      r.bytes[8] = p.vertical ? 1 : 0;
      r.bytes[9] = p.rotated ? 1 : 0;
      return QX_ERR_NONE;
    case kPathTextCharacter: {
      const PathChar* c = char_at();
      if (!c) return QX_ERR_PARAMETER;
      r.bytes[8] = ScriptCode(c->c.code);
      SetEffectField<int32_t>(r, 12, 1);
      return QX_ERR_NONE;
    }
    case kPathTextCharPosition: {
      const PathChar* c = char_at();
      if (!c) return QX_ERR_PARAMETER;
      SetEffectField<double>(r, 8, c->x);
      SetEffectField<double>(r, 16, c->y);
      return QX_ERR_NONE;
    }
    case kPathTextCharMatrix: {
      const PathChar* c = char_at();
      if (!c) return QX_ERR_PARAMETER;
      double m[4][4];
      RotationAbout(c->x, c->y, c->degrees, m);
      std::memcpy(r.bytes + 8, m, sizeof m);
      SetEffectField<float>(r, 136, p.opacity);
      return QX_ERR_NONE;
    }
    default: return QX_ERR_PARAMETER;
  }
}

// ---- audio waveform and spectrum ----

const model::Layer* AudioLayer(const model::Layer& layer, const std::string& name) {
  if (name.empty()) return &layer;
  for (const auto& other : layer.parent->layers)
    if (other->name == name) return other.get();
  return nullptr;
}

// Mono samples of the layer's sound from the layer time on, for window seconds; silence where
// the file has none.
std::vector<float> Samples(const model::Layer& layer, const Z_Time& comp_time, double window, int32_t* rate) {
  std::vector<float> out;
  *rate = 0;
  const model::Item* source = layer.source;
  if (!source || source->kind != model::Item::Kind::kSound || source->files.empty()) return out;
  SF_INFO info{};
  SNDFILE* file = sf_open(source->files[0].c_str(), SFM_READ, &info);
  if (!file) return out;
  *rate = info.samplerate;
  const double start = static_cast<double>(comp_time.value) / comp_time.scale -
                       static_cast<double>(layer.start_time.value) / layer.start_time.scale;
  const auto first = static_cast<int64_t>(std::floor(start * info.samplerate));
  const auto count = static_cast<int64_t>(std::ceil(window * info.samplerate));
  out.assign(static_cast<size_t>(count), 0.0f);
  std::vector<float> frame(static_cast<size_t>(info.channels));
  if (first < info.frames && first + count > 0) {
    const int64_t from = std::max<int64_t>(first, 0);
    if (sf_seek(file, from, SEEK_SET) >= 0)
      for (int64_t i = from; i < std::min<int64_t>(first + count, info.frames); ++i) {
        if (sf_readf_float(file, frame.data(), 1) != 1) break;
        float sum = 0;
        for (float s : frame) sum += s;
        out[static_cast<size_t>(i - first)] = sum / static_cast<float>(info.channels);
      }
  }
  sf_close(file);
  return out;
}

QXErr Audio(const model::Layer& layer, const model::Effect& effect, const Z_Time& layer_time, void* data, bool spectrum) {
  auto& r = *static_cast<EffectDrawCommand*>(data);
  const AudioParams p = ReadAudioParams(effect, spectrum);
  if (r.command == kEffectDrawHandshake) {
    r.answer = p.handshake;
    return QX_ERR_NONE;
  }
  if (r.command != kEffectDrawLines || !r.callback) return QX_ERR_PARAMETER;
  return AudioSegments(layer, p, layer_time, spectrum, [&](double x1, double y1, double x2, double y2) {
    return r.callback(p.color, p.width, x1, y1, x2, y2, r.context);
  });
}

}  // namespace

PathWriting WritingOf(const PathTextParams& p) {
  return p.rotated ? PathWriting::kRotated : p.vertical ? PathWriting::kVertical : PathWriting::kHorizontal;
}

std::vector<PathChar> LayOutPathText(const PathTextParams& p) {
  std::vector<PathChar> out;
  const PathWriting writing = WritingOf(p);
  const std::vector<WRD_GridChar> laid = text::LayOut(p.document);
  if (writing == PathWriting::kHorizontal) {
    for (const WRD_GridChar& c : laid) {
      const PathPoint at = AlongPath(p.path, c.char_transform.mat[2][0]);
      out.push_back({c, at.x, at.y, at.degrees});
    }
    return out;
  }
  // A column whose downward direction is the path's: the characters are turned a quarter turn
  // anticlockwise from it. Vertical characters stand upright in it, hung by their vertical
  // origins on the path, each its vertical advance below the one before (line ends take none).
  // Rotated ones are drawn turned back a quarter turn clockwise, so that they read along the
  // path, each its horizontal advance on (its extent down the column), their em box centred on
  // the path.
  const text::FontExtent extent = text::Extent(p.document);
  const double tracking = p.document.tracking / 1000.0 * p.document.size;
  const double across = (extent.descent - extent.ascent) / 2;
  double pen = 0;
  for (const WRD_GridChar& c : laid) {
    if (writing == PathWriting::kVertical) {
      const PathPoint at = AlongPath(p.path, pen);
      out.push_back({c, at.x, at.y, at.degrees - 90.0});
      if (!text::IsLineEnd(c.code)) pen += text::VerticalAdvance(p.document, c) + tracking;
    } else {
      const PathPoint at = AlongPath(p.path, c.char_transform.mat[2][0]);
      const double r = at.degrees * M_PI / 180.0;
      out.push_back({c, at.x + across * std::sin(r), at.y - across * std::cos(r), at.degrees - 90.0});
    }
  }
  return out;
}

QXErr AudioSegments(const model::Layer& layer, const AudioParams& p, const Z_Time& layer_time, bool spectrum,
                    const LineSink& line) {
  const model::Layer* audio = AudioLayer(layer, p.audio_layer);
  if (!audio) throw std::runtime_error("no layer \"" + p.audio_layer + "\" in the composition");
  // The sound is read at the composition time of the effect's layer time.
  Z_Time comp_time{0, 1};
  if (QXErr e = host::LayerToCompTime(layer, layer_time, &comp_time)) return e;
  int32_t rate = 0;
  const std::vector<float> samples = Samples(*audio, comp_time, p.window, &rate);
  const double dx = p.end[0] - p.start[0], dy = p.end[1] - p.start[1];
  const double length = std::hypot(dx, dy);
  // The picture stands on the line from start to end, its values away from it (up for a
  // horizontal line: the normal turns the direction a quarter anticlockwise on screen).
  const double nx = length > 0 ? dy / length : 0, ny = length > 0 ? -dx / length : -1;
  const int32_t n = p.count;
  if (!spectrum) {
    const auto point = [&](int32_t i, double* x, double* y) {
      const double f = static_cast<double>(i) / (n - 1);
      const size_t at = samples.empty() ? 0 : std::min(samples.size() - 1, static_cast<size_t>(f * (samples.size() - 1)));
      const double v = samples.empty() ? 0 : samples[at] * p.height;
      *x = p.start[0] + dx * f + nx * v;
      *y = p.start[1] + dy * f + ny * v;
    };
    double x0 = 0, y0 = 0;
    point(0, &x0, &y0);
    for (int32_t i = 1; i < n; ++i) {
      double x1 = 0, y1 = 0;
      point(i, &x1, &y1);
      if (QXErr e = line(x0, y0, x1, y1)) return e;
      x0 = x1;
      y0 = y1;
    }
    return QX_ERR_NONE;
  }
  // Spectrum: one bar per band, its length the band's magnitude (a single DFT bin at the
  // band's centre over the window, scaled so that a full-scale sine reaches the height).
  for (int32_t b = 0; b < n; ++b) {
    const double f = n == 1 ? 0.5 : static_cast<double>(b) / (n - 1);
    double magnitude = 0;
    if (!samples.empty() && rate > 0) {
      const double hz = (b + 1) * (rate / 2.0) / (n + 1);
      double re = 0, im = 0;
      for (size_t k = 0; k < samples.size(); ++k) {
        const double w = 2 * M_PI * hz * static_cast<double>(k) / rate;
        re += samples[k] * std::cos(w);
        im -= samples[k] * std::sin(w);
      }
      magnitude = 2 * std::hypot(re, im) / static_cast<double>(samples.size());
    }
    const double x = p.start[0] + dx * f, y = p.start[1] + dy * f, v = magnitude * p.height;
    if (QXErr e = line(x, y, x + nx * v, y + ny * v)) return e;
  }
  return QX_ERR_NONE;
}

QXErr CallEffect(const model::Layer& layer, const model::Effect& effect, const Z_Time& layer_time, void* record) {
  try {
    if (effect.match_name == "KRVN Path Text") return PathText(effect, record);
    if (effect.match_name == "KRVN AudWave") return Audio(layer, effect, layer_time, record, false);
    if (effect.match_name == "KRVN AudSpect") return Audio(layer, effect, layer_time, record, true);
  } catch (const std::bad_alloc&) {
    return QX_ERR_OUT_OF_MEMORY;
  } catch (const std::exception& error) {
    host::ShowMessage(error.what());
    return QX_ERR_PARAMETER;
  }
  return QX_ERR_UNSUPPORTED;
}

}  // namespace tessary::effects
