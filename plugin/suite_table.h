// The host suites one command works with, acquired together and released together.
#pragma once

#include "platform/tessary/basic_suite.h"
#include "platform/tessary/fx_suites.h"
#include "platform/tessary/gp_suites.h"

namespace pelagon {

// Host error codes the exporter produces itself; any other code is a host's, passed on.
inline constexpr QXErr kErrNone = 0;
inline constexpr QXErr kErrGeneric = 1;
inline constexpr QXErr kErrOutOfMemory = 4;
inline constexpr QXErr kErrMissingSuite = 13;
inline constexpr QXErr kErrUserCancel = 517;

struct SuiteTable {
  const QXGP_ProjSuite2* proj = nullptr;
  const QXGP_ItemSuite3* item = nullptr;
  const QXGP_CompSuite4* comp = nullptr;
  const QXGP_LayerSuite5* layer = nullptr;
  const QXGP_FootageSuite3* footage = nullptr;
  const QXGP_EffectSuite1* effect = nullptr;
  const QXGP_StreamSuite7* stream = nullptr;
  const QXGP_KeyframeSuite1* keyframe = nullptr;
  const QXGP_LayerMaskSuite2* layer_mask = nullptr;
  const QXGP_MaskOutlineSuite2* mask_outline = nullptr;
  const void* canvas = nullptr;
  const void* camera = nullptr;
  const void* query_xform = nullptr;
  const void* light = nullptr;
  const void* composite = nullptr;
  const QXGP_UtilitySuite3* utility = nullptr;
  const QXGP_MemorySuite1* memory = nullptr;
  const QXGP_PersistentDataSuite1* persistent_data = nullptr;
  const void* text_layer = nullptr;
  const void* path_data = nullptr;  // acquired by the export driver only
};

// Module-wide values kept from the plug-in's entry for its life.
extern const QXSP_BasicSuite1* gBasicSuite;
extern QXGP_PluginID gPluginId;

// Acquires the 19 suites of the table in their fixed order; a missing one is reported (when the
// utility suite is there to report it), everything acquired is released, and 13 returned.
QXErr AcquireSuites(const QXSP_BasicSuite1* basic, SuiteTable* suites);
// Releases every suite held in the table under its acquire name and version; clears the table.
QXErr ReleaseSuites(const QXSP_BasicSuite1* basic, SuiteTable* suites);

// Shows a text to the user through the utility suite (nothing when it is absent).
void ReportToUser(const SuiteTable* suites, const char* text);

// One suite acquired outside the table, released by the same name and version at scope end.
class ScopedSuite {
 public:
  ScopedSuite(const char* name, int32_t version);
  ~ScopedSuite();
  ScopedSuite(const ScopedSuite&) = delete;
  ScopedSuite& operator=(const ScopedSuite&) = delete;
  template <class T>
  const T* get() const {
    return static_cast<const T*>(suite_);
  }
  explicit operator bool() const { return suite_ != nullptr; }

 private:
  const char* name_;
  int32_t version_;
  const void* suite_ = nullptr;
};

}  // namespace pelagon
