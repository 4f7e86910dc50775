// The basic suite and the table of every suite this host offers. Suites are looked up by exact
// name and version; each acquire and release is logged so that tests can assert the balance.
#include <cstring>
#include <map>
#include <set>

#include "platform/tessary/host_control.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary {
namespace {

using Key = std::pair<std::string, int32_t>;

// Hands out suite function tables by name and version and keeps the books on who holds them. An
// acquire looks the key up in a fixed table, checks that it is not disabled, counts it as held and
// logs the outcome; a release works from the held counts alone. Plug-ins reach both through the
// basic suite, while the control functions further down switch suites off and read or clear the
// same shared state.
const std::map<Key, const void*>& Offered() {
  static const std::map<Key, const void*> table = {
      {{QXGP_PROJ_SUITE, QXGP_PROJ_SUITE_VERSION}, suites::ProjSuite()},
      {{QXGP_ITEM_SUITE, QXGP_ITEM_SUITE_VERSION}, suites::ItemSuite()},
      {{QXGP_COMP_SUITE, QXGP_COMP_SUITE_VERSION}, suites::CompSuite()},
      {{QXGP_LAYER_SUITE, QXGP_LAYER_SUITE_VERSION}, suites::LayerSuite()},
      {{QXGP_FOOTAGE_SUITE, QXGP_FOOTAGE_SUITE_VERSION}, suites::FootageSuite()},
      {{QXGP_EFFECT_SUITE, QXGP_EFFECT_SUITE_VERSION}, suites::EffectSuite()},
      {{QXGP_STREAM_SUITE, QXGP_STREAM_SUITE_VERSION}, suites::StreamSuite()},
      {{QXGP_KEYFRAME_SUITE, QXGP_KEYFRAME_SUITE_VERSION}, suites::KeyframeSuite()},
      {{QXGP_LAYER_MASK_SUITE, QXGP_LAYER_MASK_SUITE_VERSION}, suites::LayerMaskSuite()},
      {{QXGP_MASK_OUTLINE_SUITE, QXGP_MASK_OUTLINE_SUITE_VERSION}, suites::MaskOutlineSuite()},
      {{QXGP_UTILITY_SUITE, QXGP_UTILITY_SUITE_VERSION}, suites::UtilitySuite()},
      {{QXGP_MEMORY_SUITE, QXGP_MEMORY_SUITE_VERSION}, suites::MemorySuite()},
      {{QXGP_PERSISTENT_DATA_SUITE, QXGP_PERSISTENT_DATA_SUITE_VERSION}, suites::PersistentDataSuite()},
      {{QXGP_COMMAND_SUITE, QXGP_COMMAND_SUITE_VERSION}, suites::CommandSuite()},
      {{QXGP_REGISTER_SUITE, QXGP_REGISTER_SUITE_VERSION}, suites::RegisterSuite()},
      {{QXFX_TEXT_MIV_SUITE, QXFX_TEXT_MIV_SUITE_VERSION}, suites::TextMIVSuite()},
      {{EF_EFFECT_UI_SUITE, EF_EFFECT_UI_SUITE_VERSION}, suites::EffectUISuite()},
      {{QX_PLUGIN_HELPER_SUITE2, QX_PLUGIN_HELPER_SUITE2_VERSION}, suites::PluginHelperSuite()},
      // Suites plug-ins acquire before they use them; their operations come with later hosts.
      {{QXGP_CANVAS_SUITE, QXGP_CANVAS_SUITE_VERSION}, suites::PlaceholderSuite()},
      {{QXGP_CAMERA_SUITE, QXGP_CAMERA_SUITE_VERSION}, suites::PlaceholderSuite()},
      {{QXGP_QUERYXFORM_SUITE, QXGP_QUERYXFORM_SUITE_VERSION}, suites::PlaceholderSuite()},
      {{QXGP_LIGHT_SUITE, QXGP_LIGHT_SUITE_VERSION}, suites::PlaceholderSuite()},
      {{QXGP_COMPOSITE_SUITE, QXGP_COMPOSITE_SUITE_VERSION}, suites::PlaceholderSuite()},
      {{QXGP_TEXT_LAYER_SUITE, QXGP_TEXT_LAYER_SUITE_VERSION}, suites::PlaceholderSuite()},
      {{EF_PATH_DATA_SUITE, EF_PATH_DATA_SUITE_VERSION}, suites::PlaceholderSuite()},
      {{EF_QX_ADV_APP_SUITE, EF_QX_ADV_APP_SUITE_VERSION}, suites::PlaceholderSuite()},
      {{EF_PARAM_UTILS_SUITE, EF_PARAM_UTILS_SUITE_VERSION}, suites::PlaceholderSuite()},
  };
  return table;
}

// The state that acquire, release and the control functions share. A key in held has a count of at
// least one, because the entry is erased when it reaches zero.
struct Bookkeeping {
  std::set<Key> disabled;
  std::vector<SuiteLogEntry> log;
  std::map<Key, int> held;
  bool broker_access = true;
};

Bookkeeping& Books() {
  static Bookkeeping books;
  return books;
}

// The output is cleared before the name is checked, so a failing call with a valid output pointer
// leaves null there. Calls with a null argument return early and are not logged; a missing suite
// is logged with its error.
QXErr AcquireSuite(const char* name, int32_t version, const void** suite) {
  if (!suite) return QX_ERR_PARAMETER;
  *suite = nullptr;
  if (!name) return QX_ERR_PARAMETER;
  const Key key{name, version};
  Bookkeeping& books = Books();
  QXErr result = QX_ERR_MISSING_SUITE;
  auto it = Offered().find(key);
  // A disabled suite answers exactly like one that is not offered.
  if (it != Offered().end() && !books.disabled.count(key)) {
    *suite = it->second;
    ++books.held[key];
    result = QX_ERR_NONE;
  }
  books.log.push_back({true, name, version, result});
  return result;
}

// Checks the held count, not the offer or the disabled set, so a suite that was disabled after it
// was acquired can still be released.
QXErr ReleaseSuite(const char* name, int32_t version) {
  if (!name) return QX_ERR_PARAMETER;
  const Key key{name, version};
  Bookkeeping& books = Books();
  QXErr result = QX_ERR_PARAMETER;
  auto it = books.held.find(key);
  if (it != books.held.end()) {
    // After two acquires, the first release leaves 1, the second erases the entry, and a third
    // finds nothing and is logged with a parameter error.
    if (--it->second == 0) books.held.erase(it);
    result = QX_ERR_NONE;
  }
  books.log.push_back({false, name, version, result});
  return result;
}

const QXSP_BasicSuite1 kBasicSuite = {&AcquireSuite, &ReleaseSuite};

}  // namespace

const QXSP_BasicSuite1* BasicSuite() { return &kBasicSuite; }

// Affects later acquires only: tables already handed out stay usable and their counts stay as they
// are. The key is not checked against the offered table.
void SetSuiteEnabled(const std::string& name, int32_t version, bool enabled) {
  if (enabled) Books().disabled.erase({name, version});
  else Books().disabled.insert({name, version});
}

// Resets broker access as well as the disabled suites, but leaves the log and the held counts.
void EnableAllSuites() {
  Books().disabled.clear();
  Books().broker_access = true;
}
void SetBrokerAccessEnabled(bool enabled) { Books().broker_access = enabled; }
bool BrokerAccessEnabled() { return Books().broker_access; }
// Returns the live log by reference, so later acquires, releases and ClearSuiteLog change what the
// caller sees; HeldSuites returns a copy.
const std::vector<SuiteLogEntry>& SuiteLog() { return Books().log; }
void ClearSuiteLog() { Books().log.clear(); }
std::map<std::pair<std::string, int32_t>, int> HeldSuites() { return Books().held; }

namespace suites {

QXErr Unsupported() { return QX_ERR_UNSUPPORTED; }

// One table serves all the placeholder entries, so acquiring those suites succeeds and the call in
// it reports that it is unsupported.
const QXGP_PlaceholderSuite* PlaceholderSuite() {
  static const QXGP_PlaceholderSuite suite = {&Unsupported};
  return &suite;
}

}  // namespace suites
}  // namespace tessary
