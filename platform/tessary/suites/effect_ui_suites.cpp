// Suites that effect code acquires inside an effect call: "EF Effect UI Suite" and
// "QX Plugin Helper Suite2".
#include <string>

#include "platform/tessary/host/effect_calls.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary::suites {
namespace {

constexpr size_t kMaxButtonName = 31;

QXErr SetOptionsButtonName(EF_EffectRef effect, const char* name) {
  EffectCall* call = EffectCallAccess::Find(effect);
  if (!call || !name) return QX_ERR_PARAMETER;
  call->options_button_name = std::string(name).substr(0, kMaxButtonName);
  return QX_ERR_NONE;
}

QXErr ParseClipboard() { return QX_ERR_NONE; }

}  // namespace

const EF_EffectUISuite1* EffectUISuite() {
  static const EF_EffectUISuite1 suite = {&SetOptionsButtonName};
  return &suite;
}

const QX_PluginHelperSuite2* PluginHelperSuite() {
  static const QX_PluginHelperSuite2 suite = {&ParseClipboard};
  return &suite;
}

}  // namespace tessary::suites
