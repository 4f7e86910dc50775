#include "plugin/artwork/nox_port.h"

#include "plugin/artwork/port_containers.h"
#include "plugin/export_report.h"
#include "plugin/localized_strings.h"
#include "platform/broker/grv_procs.h"

namespace pelagon::artwork {
namespace {

// Localised strings of the report rows, by feature.
constexpr int32_t kFeatureStrings[kCheckPathFill] = {
    89, 90, 91, 94, 93,                                          // clip .. blending mode
    95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106,       // paint kinds 1 .. 12
    107, 108, 109, 110, 111, 112,                                // colour spaces
    114, 115, 116};                                              // image, text, shading fill

void DeleteNOXPortImpl(void* object) {
  // The trace stream is never opened in this program, so there is nothing to close.
  delete static_cast<NOXPortImpl*>(object);
}

}  // namespace

const char* CheckedFeatureText(CheckedFeature feature) {
  if (feature < kCheckPathFill) return LStr(kFeatureStrings[feature]);
  if (feature == kCheckPathFill) return LStr(204);
  return nullptr;
}

void NOXPortImpl::Unsupported(CheckedFeature feature) {
  translatable = false;
  const bool first = counters[feature] == 0;
  ++counters[feature];
  if (first && report)
    if (QXErr e = report->AddLayerUnsupportedFeature(CheckedFeatureText(feature))) throw e;
}

void NOXPortImpl::SetColorServer(const MIV_T_NMT::CGRVPaint& paint) {
  const int32_t kind = paint.GetType();
  const MIV_T_NMT::CGRVColorSpace space = paint.GetColorSpace();
  const int32_t family = space.GetFamily();
  const int32_t components = space.NumColorComponents();
  bool ok = false;
  const bool constant = kind == kGRVConstantPaintServer;
  // A paint that is not a constant colour is reported by its kind; the flag is left to the
  // colour-space test below.
  if (kind >= kGRVImagePaintServer && kind <= kGRVDDRPaintServer) {
    const auto feature = static_cast<CheckedFeature>(kCheckPaintFirst + kind - 1);
    const bool keep = translatable;
    Unsupported(feature);
    translatable = keep;
  }
  switch (family) {
    case kGRVCsGray:
      if (constant) ok = components == 1;
      else Unsupported(kCheckGraySpace);
      break;
    case kGRVCsRGB:
      if (constant) ok = components == 3;
      else Unsupported(kCheckRGBSpace);
      break;
    case kGRVCsCMYK: ok = constant; break;
    case kGRVCsLab: Unsupported(kCheckLabSpace); break;
    case kGRVCsSeparation: Unsupported(kCheckSeparationSpace); break;
    case kGRVCsDeviceN: Unsupported(kCheckDeviceNSpace); break;
    case kGRVCsIndexed: Unsupported(kCheckIndexedSpace); break;
    default: break;
  }
  if (translatable) translatable = ok;
}

NOXPortImpl* FindNOXPortImpl(MIVContainerHandle port) noexcept {
  return static_cast<NOXPortImpl*>(FindPortInstance(port, kNOXPortImplType));
}

void AttachNOXPortImpl(MIVContainerHandle port, NOXPortImpl* impl) {
  impl->port = port;
  RegisterPortInterface(port, kNOXPortInterface);
  RegisterPortInstance(port, kNOXPortImplType, impl, &DeleteNOXPortImpl);
}

}  // namespace pelagon::artwork
