/*
 * Borrows host suites by name and version for single calls and reports a missing one to the user.
 * Both callers follow the same path: SuiteAcquire, one call through the suite, then SuiteRelease.
 * Failures to acquire or release go through Refuse, which sets the message in out and supplies the
 * error code.
 */
#include "fonts/composer/suite_helpers.h"

namespace composer {
namespace {

// Each pointer is tested because a refusal may be caused by a missing in or utils; the error code
// is returned even when no message can be written. A null message selects the fallback.
QXErr Refuse(const EffectInData* in, EffectOutData* out, const char* message, const char* fallback) {
  if (out) {
    out->out_flags |= EF_OutFlag_DISPLAY_MESSAGE;
    if (in && in->utils && in->utils->WriteMessage) in->utils->WriteMessage(out->message, message ? message : fallback);
  }
  return kSuiteError;
}

}  // namespace

QXErr SuiteAcquire(const EffectInData* in, EffectOutData* out, const char* name, int32_t version,
                   const char* message, const void** suite) {
  // Cleared first, because success is judged by the pointer alone and not by what AcquireSuite
  // returns.
  if (suite) *suite = nullptr;
  if (in && in->basic_suite && suite) {
    in->basic_suite->AcquireSuite(name, version, suite);
    if (*suite) return QX_ERR_NONE;
  }
  return Refuse(in, out, message, "Not able to acquire QXFX Suite.");
}

QXErr SuiteRelease(const EffectInData* in, EffectOutData* out, const char* name, int32_t version,
                   const char* message) {
  if (in && in->basic_suite) {
    in->basic_suite->ReleaseSuite(name, version);
    return QX_ERR_NONE;
  }
  return Refuse(in, out, message, "Not able to release QXFX Suite.");
}

QXErr CallEffectUISuite(const EffectInData* in, EffectOutData* out, const char* text) {
  const void* acquired = nullptr;
  if (QXErr err = SuiteAcquire(in, out, EF_EFFECT_UI_SUITE, EF_EFFECT_UI_SUITE_VERSION, nullptr, &acquired)) return err;
  const auto* suite = static_cast<const EF_EffectUISuite1*>(acquired);
  // A successful acquire implies that in is not null. The release result is ignored, so the caller
  // sees only the outcome of setting the name.
  const QXErr result = suite->SetOptionsButtonName(in->effect_ref, text);
  SuiteRelease(in, out, EF_EFFECT_UI_SUITE, EF_EFFECT_UI_SUITE_VERSION, nullptr);
  return result;
}

QXErr CallPluginHelperSuite(const EffectInData* in, EffectOutData* out) {
  const void* acquired = nullptr;
  if (QXErr err = SuiteAcquire(in, out, QX_PLUGIN_HELPER_SUITE2, QX_PLUGIN_HELPER_SUITE2_VERSION, nullptr, &acquired))
    return err;
  if (!acquired) return QX_ERR_NONE;
  const auto* suite = static_cast<const QX_PluginHelperSuite2*>(acquired);
  const QXErr result = suite->ParseClipboard();
  const QXErr released = SuiteRelease(in, out, QX_PLUGIN_HELPER_SUITE2, QX_PLUGIN_HELPER_SUITE2_VERSION, nullptr);
  // The suite is released even when parsing fails, and the parsing error takes precedence over one
  // from the release.
  return result ? result : released;
}

}  // namespace composer
