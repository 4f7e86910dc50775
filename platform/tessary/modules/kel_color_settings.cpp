/*
 * Keeps colour settings, and the colour engine profiles they refer to, behind handles that are
 * looked up in two live sets before use. A profile is shared by count: settings that point to it
 * hold a share, and disposing of its handle gives one up. The drop that uses up the last share
 * removes the profile from its set, returns the engine's reference and frees the wrapper. Settings
 * belong to whoever created or copied them and release their share when they are disposed of.
 */
#include <new>

#include "platform/broker/miv_broker.h"
#include "platform/tessary/host/color_settings.h"
#include "platform/tessary/host/host_state.h"

namespace tessary::host {
namespace {

LiveSet<MID_CLX_ProfileOpaque>& Profiles() {
  static LiveSet<MID_CLX_ProfileOpaque> set;
  return set;
}
LiveSet<KEL_ColorSettingsOpaque>& Settings() {
  static LiveSet<KEL_ColorSettingsOpaque> set;
  return set;
}

// The engine's release procedure is fetched through the broker at each call. If the broker has
// none, or the profile is null, nothing is released.
void GiveBackClxProfile(CLXProfileHandle clx) {
  auto unref = reinterpret_cast<CLXUnReferenceProfileProc>(
      MIVBrokerGetProc("CLXInterface2", "UnReferenceProfile", "CLX_UnReferenceProfileProc2"));
  if (unref && clx) unref(clx);
}

void DropShare(MID_CLX_ProfileOpaque* profile) {
  if (!profile || --profile->shares > 0) return;
  Profiles().Remove(profile);
  GiveBackClxProfile(profile->clx);
  delete profile;
}

}  // namespace

KEL_ColorSettingsOpaque* FindColorSettings(KEL_ColorSettingsH settings) { return Settings().Find(settings); }

// The member-wise copy points to the same profile as the original, so the share must be counted
// here; otherwise disposing of one of the two would free the profile under the other. Returns null
// when memory runs out.
KEL_ColorSettingsOpaque* CopyColorSettings(const KEL_ColorSettingsOpaque& settings) {
  auto* copy = new (std::nothrow) KEL_ColorSettingsOpaque(settings);
  if (!copy) return nullptr;
  if (copy->profile) ++copy->profile->shares;
  return Settings().Add(copy);
}

void DisposeColorSettings(KEL_ColorSettingsOpaque* settings) {
  if (!settings) return;
  Settings().Remove(settings);
  DropShare(settings->profile);
  delete settings;
}

int LiveColorObjects() { return Profiles().size() + Settings().size(); }

}  // namespace tessary::host

using namespace tessary::host;

// Takes over the caller's engine reference even when it fails: each error path gives the reference
// back, so the caller must not release it again.
QX_API QXErr MID_CLX_NewProfile(CLXProfileHandle profile, MID_CLX_ProfileH* out) {
  if (out) *out = nullptr;
  if (!profile || !out) {
    GiveBackClxProfile(profile);
    return QX_ERR_PARAMETER;
  }
  auto* p = new (std::nothrow) MID_CLX_ProfileOpaque;
  if (!p) {
    GiveBackClxProfile(profile);
    return QX_ERR_OUT_OF_MEMORY;
  }
  p->clx = profile;
  *out = Profiles().Add(p);
  return QX_ERR_NONE;
}

QX_API QXErr MID_CLX_DisposeProfile(MID_CLX_ProfileH profile) {
  if (!profile) return QX_ERR_NONE;
  MID_CLX_ProfileOpaque* p = Profiles().Find(profile);
  if (!p) return QX_ERR_PARAMETER;
  DropShare(p);
  return QX_ERR_NONE;
}

QX_API QXErr MID_CLX_ErrorToHost(int32_t clx_error) { return clx_error == 0 ? QX_ERR_NONE : QX_ERR_COLOR_ENGINE; }

// The settings keep a pointer to the item and not a copy of it, so the item must outlive any use
// of that pointer.
QX_API QXErr KEL_NewColorSettings(QXGP_ItemH item, KEL_ColorSettingsH* settings) {
  if (!settings) return QX_ERR_PARAMETER;
  *settings = nullptr;
  const tessary::model::Item* found = FindItem(item);
  if (!found) return QX_ERR_PARAMETER;
  auto* s = new (std::nothrow) KEL_ColorSettingsOpaque;
  if (!s) return QX_ERR_OUT_OF_MEMORY;
  s->item = found;
  *settings = Settings().Add(s);
  return QX_ERR_NONE;
}

QX_API QXErr KEL_DisposeColorSettings(KEL_ColorSettingsH settings) {
  if (!settings) return QX_ERR_NONE;
  KEL_ColorSettingsOpaque* s = FindColorSettings(settings);
  if (!s) return QX_ERR_PARAMETER;
  DisposeColorSettings(s);
  return QX_ERR_NONE;
}

QX_API QXErr KEL_ColorSettingsSetProfile(KEL_ColorSettingsH settings, MID_CLX_ProfileH profile) {
  KEL_ColorSettingsOpaque* s = FindColorSettings(settings);
  MID_CLX_ProfileOpaque* p = Profiles().Find(profile);
  // A null profile is accepted and clears the current one; a handle that is not null but unknown
  // is an error.
  if (!s || (profile && !p)) return QX_ERR_PARAMETER;
  // The new share is taken before the old one is dropped. When the same profile is set again its
  // count goes 1, 2, 1; in the other order it would reach 0 and the profile would be deleted while
  // still in use.
  if (p) ++p->shares;
  DropShare(s->profile);
  s->profile = p;
  return QX_ERR_NONE;
}

QX_API QXErr KEL_ColorSettingsSetLinearLight(KEL_ColorSettingsH settings, int32_t linear_light) {
  KEL_ColorSettingsOpaque* s = FindColorSettings(settings);
  if (!s) return QX_ERR_PARAMETER;
  s->linear_light = linear_light;
  return QX_ERR_NONE;
}

QX_API QXErr KEL_ColorSettingsSetInWorkingSpace(KEL_ColorSettingsH settings, uint8_t in_working_space) {
  KEL_ColorSettingsOpaque* s = FindColorSettings(settings);
  if (!s) return QX_ERR_PARAMETER;
  s->in_working_space = in_working_space != 0;
  return QX_ERR_NONE;
}
