/*
 * Fetches the host's function suites for one command and gives them back, driven by a single table
 * of slots. AcquireSuites fills a SuiteTable through the slots' setters, and ReleaseSuites walks
 * the same slots, so name and version match on both sides. ScopedSuite does the same for a single
 * suite and relies on gBasicSuite, which must be set before one is constructed.
 */
#include "plugin/suite_table.h"

#include "plugin/localized_strings.h"

namespace pelagon {

const QXSP_BasicSuite1* gBasicSuite = nullptr;
QXGP_PluginID gPluginId = 0;

namespace {

// A slot's suite pointer, read and written as an untyped pointer.
struct SlotInfo {
  // Name and version are used for both acquiring and releasing.
  const char* name;
  int32_t version;
  const void* (*get)(const SuiteTable&);
  void (*set)(SuiteTable&, const void*);
};

// The lambdas capture nothing, so they convert to the plain function pointers of SlotInfo;
// decltype restores the field's own suite type from the untyped pointer.
#define PELAGON_SLOT(NAME, VERSION, FIELD)                                                     \
  {NAME, VERSION, [](const SuiteTable& t) -> const void* { return t.FIELD; },                 \
   [](SuiteTable& t, const void* s) { t.FIELD = static_cast<decltype(t.FIELD)>(s); }}

// Slot order, which is also the release order.
const SlotInfo kSlots[] = {
    PELAGON_SLOT(QXGP_PROJ_SUITE, QXGP_PROJ_SUITE_VERSION, proj),
    PELAGON_SLOT(QXGP_ITEM_SUITE, QXGP_ITEM_SUITE_VERSION, item),
    PELAGON_SLOT(QXGP_COMP_SUITE, QXGP_COMP_SUITE_VERSION, comp),
    PELAGON_SLOT(QXGP_LAYER_SUITE, QXGP_LAYER_SUITE_VERSION, layer),
    PELAGON_SLOT(QXGP_FOOTAGE_SUITE, QXGP_FOOTAGE_SUITE_VERSION, footage),
    PELAGON_SLOT(QXGP_EFFECT_SUITE, QXGP_EFFECT_SUITE_VERSION, effect),
    PELAGON_SLOT(QXGP_STREAM_SUITE, QXGP_STREAM_SUITE_VERSION, stream),
    PELAGON_SLOT(QXGP_KEYFRAME_SUITE, QXGP_KEYFRAME_SUITE_VERSION, keyframe),
    PELAGON_SLOT(QXGP_LAYER_MASK_SUITE, QXGP_LAYER_MASK_SUITE_VERSION, layer_mask),
    PELAGON_SLOT(QXGP_MASK_OUTLINE_SUITE, QXGP_MASK_OUTLINE_SUITE_VERSION, mask_outline),
    PELAGON_SLOT(QXGP_CANVAS_SUITE, QXGP_CANVAS_SUITE_VERSION, canvas),
    PELAGON_SLOT(QXGP_CAMERA_SUITE, QXGP_CAMERA_SUITE_VERSION, camera),
    PELAGON_SLOT(QXGP_QUERYXFORM_SUITE, QXGP_QUERYXFORM_SUITE_VERSION, query_xform),
    PELAGON_SLOT(QXGP_LIGHT_SUITE, QXGP_LIGHT_SUITE_VERSION, light),
    PELAGON_SLOT(QXGP_COMPOSITE_SUITE, QXGP_COMPOSITE_SUITE_VERSION, composite),
    PELAGON_SLOT(QXGP_UTILITY_SUITE, QXGP_UTILITY_SUITE_VERSION, utility),
    PELAGON_SLOT(QXGP_MEMORY_SUITE, QXGP_MEMORY_SUITE_VERSION, memory),
    PELAGON_SLOT(QXGP_PERSISTENT_DATA_SUITE, QXGP_PERSISTENT_DATA_SUITE_VERSION, persistent_data),
    PELAGON_SLOT(QXGP_TEXT_LAYER_SUITE, QXGP_TEXT_LAYER_SUITE_VERSION, text_layer),
    PELAGON_SLOT(EF_PATH_DATA_SUITE, EF_PATH_DATA_SUITE_VERSION, path_data),
};
#undef PELAGON_SLOT

// Acquisition order: the utility suite first, so that a missing suite can be reported.
const int kAcquireOrder[] = {15, 0, 1, 2, 3, 4, 5, 8, 9, 6, 7, 10, 11, 12, 13, 14, 16, 17, 18};

}  // namespace

// All or nothing: on failure the table comes back cleared.
QXErr AcquireSuites(const QXSP_BasicSuite1* basic, SuiteTable* suites) {
  *suites = SuiteTable{};
  // The numbers are positions in kSlots, so moving a slot means changing this order too. Position
  // 15 is the utility suite; position 19, path_data, is not acquired here.
  for (int index : kAcquireOrder) {
    const SlotInfo& s = kSlots[index];
    const void* suite = nullptr;
    // A failed call may have left something in the pointer, so it is reset.
    if (basic->AcquireSuite(s.name, s.version, &suite) != kErrNone) suite = nullptr;
    s.set(*suites, suite);
    if (!suite) {
      // Has to come before the release, which clears the utility pointer the report needs.
      ReportToUser(suites, LStr(3));
      ReleaseSuites(basic, suites);
      return kErrMissingSuite;
    }
  }
  return kErrNone;
}

// Skips empty slots, so it works on a partly filled table, and a second call releases nothing. A
// path_data suite put into the table elsewhere is released here as well.
QXErr ReleaseSuites(const QXSP_BasicSuite1* basic, SuiteTable* suites) {
  for (const SlotInfo& s : kSlots)
    if (s.get(*suites)) basic->ReleaseSuite(s.name, s.version);
  *suites = SuiteTable{};
  return kErrNone;
}

void ReportToUser(const SuiteTable* suites, const char* text) {
  if (suites && suites->utility) suites->utility->ReportError(gPluginId, text);
}

ScopedSuite::ScopedSuite(const char* name, int32_t version) : name_(name), version_(version) {
  if (gBasicSuite && gBasicSuite->AcquireSuite(name, version, &suite_) != kErrNone) suite_ = nullptr;
}

// A suite is held only if gBasicSuite was set at construction; it must still be set now.
ScopedSuite::~ScopedSuite() {
  if (suite_) gBasicSuite->ReleaseSuite(name_, version_);
}

}  // namespace pelagon
