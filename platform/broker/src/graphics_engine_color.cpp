// The graphics engine's colour spaces, constant paint servers and dictionaries. Only device
// families convert (gray, RGB, CMYK), by the formulas published in grv_procs.h; that is all the
// exporter asks of colour, and a stated formula keeps its results checkable by hand.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/broker/grv_procs.h"
#include "platform/broker/src/broker_internal.h"
#include "platform/broker/src/graphics_engine_internal.h"

namespace miv_broker {
namespace {

struct ColorSpacePayload : Payload {
  int32_t family = kGRVCsRGB;
  uint32_t mask = 0;
};

struct PaintPayload : Payload {
  int32_t type = kGRVConstantPaintServer;
  MIVContainerHandle colorSpace = nullptr;  // one reference held
  std::vector<float> values;
  ~PaintPayload() override { ReleaseContainer(colorSpace); }
};

struct DictionaryPayload : Payload {
  std::map<std::string, std::string> entries;
};

int32_t ColorComponents(int32_t family) {
  switch (family) {
    case kGRVCsGray: return 1;
    case kGRVCsRGB: return 3;
    case kGRVCsCMYK: return 4;
    case kGRVCsLab: return 3;
    default: return 0;
  }
}

// Option 0x1 of a new colour space is its alpha channel.
int32_t AllComponents(const ColorSpacePayload& cs) {
  return ColorComponents(cs.family) + ((cs.mask & 0x1u) != 0 ? 1 : 0);
}

float Unit(float v) { return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

MIVErrorHandle NewBaseColorSpace(MIVContainerHandle* out, int32_t kind, uint32_t mask) {
  if (out == nullptr) return MakeError("no place for the colour space", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewColorSpaceBaseProcV5")) return FailureError(*f);
  if (kind < kGRVCsGray || kind > kGRVCsLab) return MakeError("unknown colour space", "GRV", 3);
  auto cs = std::make_unique<ColorSpacePayload>();
  cs->family = kind;
  cs->mask = mask & 0x1Fu;
  return CreateBuiltInContainer(out, "GRVColorSpace", std::move(cs));
}

int32_t GetFamily(MIVContainerHandle c) {
  const auto* cs = PayloadOf<ColorSpacePayload>(c);
  return cs ? cs->family : -1;
}

int32_t NumComponents(MIVContainerHandle c) {
  const auto* cs = PayloadOf<ColorSpacePayload>(c);
  return cs ? AllComponents(*cs) : 0;
}

int32_t NumColorComponents(MIVContainerHandle c) {
  const auto* cs = PayloadOf<ColorSpacePayload>(c);
  return cs ? ColorComponents(cs->family) : 0;
}

MIVErrorHandle ConvertOneColor(MIVContainerHandle source, MIVContainerHandle destination,
                               const float* in, float* out, MIVContainerHandle, uintptr_t,
                               uintptr_t, uintptr_t) {
  if (const Failure* f = ArmedFailure("GRVColorSpaceConvertOneColorV3")) return FailureError(*f);
  const auto* from = PayloadOf<ColorSpacePayload>(source);
  const auto* to = PayloadOf<ColorSpacePayload>(destination);
  if (from == nullptr || to == nullptr || in == nullptr || out == nullptr)
    return MakeError("invalid colour conversion", "GRV", 4);
  float rgb[3];
  switch (from->family) {
    case kGRVCsGray: rgb[0] = rgb[1] = rgb[2] = Unit(in[0]); break;
    case kGRVCsRGB:
      for (int i = 0; i < 3; ++i) rgb[i] = Unit(in[i]);
      break;
    case kGRVCsCMYK: {
      float k = 1.0f - Unit(in[3]);
      for (int i = 0; i < 3; ++i) rgb[i] = (1.0f - Unit(in[i])) * k;
      break;
    }
    default: return MakeError("colour conversion not available in this engine", "GRV", 9);
  }
  switch (to->family) {
    case kGRVCsGray: out[0] = 0.3f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2]; break;
    case kGRVCsRGB: std::copy(rgb, rgb + 3, out); break;
    case kGRVCsCMYK: {
      float maxRGB = std::max({rgb[0], rgb[1], rgb[2]});
      float k = 1.0f - maxRGB;
      for (int i = 0; i < 3; ++i) out[i] = maxRGB > 0.0f ? (maxRGB - rgb[i]) / maxRGB : 0.0f;
      out[3] = k;
      break;
    }
    default: return MakeError("colour conversion not available in this engine", "GRV", 9);
  }
  return nullptr;
}

MIVErrorHandle NewConstantServer(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                 const float* values) {
  if (out == nullptr) return MakeError("no place for the paint server", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewConstantServerProcV3")) return FailureError(*f);
  const auto* cs = PayloadOf<ColorSpacePayload>(colorSpace);
  if (cs == nullptr || values == nullptr) return MakeError("invalid constant colour", "GRV", 4);
  auto paint = std::make_unique<PaintPayload>();
  paint->values.assign(values, values + AllComponents(*cs));
  MIVErrorHandle error = CreateBuiltInContainer(out, "GRVPaint", std::move(paint));
  if (error == nullptr) {
    AddRefContainer(colorSpace);
    PayloadOf<PaintPayload>(*out)->colorSpace = colorSpace;
  }
  return error;
}

int32_t GetType(MIVContainerHandle c) {
  const auto* paint = PayloadOf<PaintPayload>(c);
  return paint ? paint->type : -1;
}

MIVContainerHandle GetColorSpace(MIVContainerHandle c) {
  const auto* paint = PayloadOf<PaintPayload>(c);
  return paint ? paint->colorSpace : nullptr;
}

const float* GetConstantValues(MIVContainerHandle c) {
  const auto* paint = PayloadOf<PaintPayload>(c);
  return paint && paint->type == kGRVConstantPaintServer ? paint->values.data() : nullptr;
}

MIVErrorHandle NewDictionary(MIVContainerHandle* out) {
  if (out == nullptr) return MakeError("no place for the dictionary", "GRV", 2);
  *out = nullptr;
  if (const Failure* f = ArmedFailure("GRVNewDictionaryProc")) return FailureError(*f);
  return CreateBuiltInContainer(out, "OVBDictionary", std::make_unique<DictionaryPayload>());
}

}  // namespace

void RegisterGraphicsEngineColor() {
  const char* newCs = "GRVNewColorSpaceInterface";
  Register(newCs, "NewBaseColorSpace", "GRVNewColorSpaceBaseProcV5", P(&NewBaseColorSpace));
  const char* cs = "GRVColorSpaceInterface";
  Register(cs, "GetFamily", "GRVColorSpaceGetFamilyProc", P(&GetFamily));
  Register(cs, "NumComponents", "GRVColorSpaceNumComponentsProc", P(&NumComponents));
  Register(cs, "NumColorComponents", "GRVColorSpaceNumColorComponentsProc",
           P(&NumColorComponents));
  Register(cs, "ConvertOneColor", "GRVColorSpaceConvertOneColorV3", P(&ConvertOneColor));
  Register("GRVNewPaintInterface", "NewConstantServer", "GRVNewConstantServerProcV3",
           P(&NewConstantServer));
  const char* paint = "GRVPaintInterface";
  Register(paint, "GetType", "GRVPaintGetTypeProc", P(&GetType));
  Register(paint, "GetColorSpace", "GRVPaintGetColorSpaceProcV2", P(&GetColorSpace));
  Register(paint, "GetConstantValues", "GRVPaintGetConstantValuesProc", P(&GetConstantValues));
  Register("GRVNewDictionaryInterface", "NewDictionary", "GRVNewDictionaryProc",
           P(&NewDictionary));
}

}  // namespace miv_broker
