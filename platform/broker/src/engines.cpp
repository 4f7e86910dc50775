// Stand-in engines: every proc of the graphics, colour and font interfaces the client loads is
// registered; those without behaviour yet answer that they are not available. The font
// engine's procs of the path-text road are real (font_engine_*.cpp).
#include <unordered_set>

#include "platform/broker/clx_procs.h"
#include "platform/broker/miv_broker_test.h"
#include "platform/broker/src/broker_internal.h"
#include "platform/broker/src/font_engine.h"
#include "platform/broker/src/graphics_engine_internal.h"
#include "platform/broker/src/graphics_engine_text.h"
#include "platform/broker/src/program_client_engines.h"
#include "platform/broker/src/stand_in_names.h"

namespace miv_broker {
namespace {

// One answer for every proc of an engine, whatever its arguments: the caller removes the
// arguments, so a proc that reads none of them may serve every signature of the interface.
MIVErrorHandle GRVNotAvailable() { return MakeError("not available in this engine", "GRV", 9); }
MIVErrorHandle TLNotAvailable() { return MakeError("not available in this engine", "TL", 9); }
int32_t CLXNotAvailable() { return CLX_ERR_NOT_AVAILABLE; }

// Procs that return their object (or a success flag) instead of an error handle answer with
// none, so that a caller never takes an error for an object.
void* NoObject() { return nullptr; }

struct Profile {
  int32_t refs = 1;
  uint32_t code = 0;
};

std::unordered_set<Profile*>& LiveProfiles() {
  static auto* live = new std::unordered_set<Profile*>();
  return *live;
}

Profile* From(CLXProfileHandle h) {
  auto* p = reinterpret_cast<Profile*>(h);
  return h && LiveProfiles().count(p) ? p : nullptr;
}

int32_t ProfileFromCode(CLXProfileHandle* out, uint32_t code) {
  if (out == nullptr) return CLX_ERR_BAD_ARGUMENT;
  *out = nullptr;
  if (ArmedFailure("CLX_ProfileFromCodeProc2")) return CLX_ERR_NOT_AVAILABLE;
  if (code != CLX_CODE_SRGB) return CLX_ERR_UNKNOWN_PROFILE;
  auto* p = new Profile{1, code};
  LiveProfiles().insert(p);
  ++S().liveProfiles;
  *out = reinterpret_cast<CLXProfileHandle>(p);
  return 0;
}

int32_t ReferenceProfile(CLXProfileHandle h) {
  Profile* p = From(h);
  if (p == nullptr) return CLX_ERR_BAD_ARGUMENT;
  ++p->refs;
  return 0;
}

int32_t UnReferenceProfile(CLXProfileHandle h) {
  Profile* p = From(h);
  if (p == nullptr) return CLX_ERR_BAD_ARGUMENT;
  if (--p->refs == 0) {
    LiveProfiles().erase(p);
    --S().liveProfiles;
    delete p;
  }
  return 0;
}

void RegisterAll(const StandInProcName* names, size_t count, MIVProcPtr answer) {
  for (size_t i = 0; i < count; ++i)
    Register(names[i].interfaceName, names[i].selector, names[i].procName, answer);
}

}  // namespace

void RegisterStandInEngines() {
  RegisterAll(kGRVStandInNames, kGRVStandInNameCount, P(&GRVNotAvailable));
  RegisterAll(kTLStandInNames, kTLStandInNameCount, P(&TLNotAvailable));
  RegisterAll(kCLXStandInNames, kCLXStandInNameCount, P(&CLXNotAvailable));
  const char* raster = "GRVNewRasterPortInterface";
  Register(raster, "NewWindowPort", "GRVRasterPortNewWindowPortV3Proc", P(&NoObject));
  Register(raster, "NewBitmapPort", "GRVRasterPortNewBitmapPortV3Proc", P(&NoObject));
  Register(raster, "NewCompositePort", "GRVRasterPortNewCompositePortV4Proc", P(&NoObject));
  RegisterGraphicsEngineColor();
  RegisterGraphicsEnginePort();
  RegisterGraphicsEngineDisplayList();
  RegisterGraphicsEngineRaster();
  RegisterGraphicsEngineText();
  RegisterGraphicsEngineFlattening();
  const char* clx = "CLXInterface2";
  Register(clx, "ProfileFromCode", "CLX_ProfileFromCodeProc2", P(&ProfileFromCode));
  Register(clx, "ReferenceProfile", "CLX_ReferenceProfileProc2", P(&ReferenceProfile));
  Register(clx, "UnReferenceProfile", "CLX_UnReferenceProfileProc2", P(&UnReferenceProfile));
  // The font engine's real procs (FreeType), and the bezier path its outlines fill.
  font_engine::RegisterFontObjects();
  font_engine::RegisterOutlines();
  font_engine::RegisterTextGlyphs();
  font_engine::RegisterEncodings();
  font_engine::RegisterUnicode();
  font_engine::RegisterCMaps();
  font_engine::RegisterNames();
  font_engine::RegisterValues();
  font_engine::RegisterFontSets();
  font_engine::RegisterNewFonts();
  font_engine::RegisterMetrics();
  font_engine::RegisterFeatures();
  font_engine::RegisterTextLists();
  font_engine::RegisterDownload();
  RegisterProgramClientEngines();
}

}  // namespace miv_broker

int32_t MIVBrokerTestProfileCode(void* profile) {
  const miv_broker::Profile* p = miv_broker::From(static_cast<CLXProfileHandle>(profile));
  return p ? static_cast<int32_t>(p->code) : 0;
}
