// The function tables behind each suite name, and the filler for slots this host does not offer.
#pragma once

#include "platform/tessary/effect_call.h"
#include "platform/tessary/fx_suites.h"

namespace tessary::suites {

QXErr Unsupported();

const QXGP_ProjSuite2* ProjSuite();
const QXGP_ItemSuite3* ItemSuite();
const QXGP_CompSuite4* CompSuite();
const QXGP_LayerSuite5* LayerSuite();
const QXGP_FootageSuite3* FootageSuite();
const QXGP_EffectSuite1* EffectSuite();
const QXGP_StreamSuite7* StreamSuite();
const QXGP_KeyframeSuite1* KeyframeSuite();
const QXGP_LayerMaskSuite2* LayerMaskSuite();
const QXGP_MaskOutlineSuite2* MaskOutlineSuite();
const QXGP_UtilitySuite3* UtilitySuite();
const QXGP_MemorySuite1* MemorySuite();
const QXGP_PersistentDataSuite1* PersistentDataSuite();
const QXGP_CommandSuite1* CommandSuite();
const QXGP_RegisterSuite1* RegisterSuite();
const QXFX_TextMIVSuite1* TextMIVSuite();
const QXGP_PlaceholderSuite* PlaceholderSuite();
const EF_EffectUISuite1* EffectUISuite();
const QX_PluginHelperSuite2* PluginHelperSuite();

// Fills every slot of a table with Unsupported; the suite's code then sets the slots it offers.
template <class Suite>
Suite FilledWithUnsupported() {
  static_assert(sizeof(Suite) % sizeof(QXGP_ReservedFunc) == 0, "a suite holds function pointers only");
  Suite suite{};
  auto* slots = reinterpret_cast<QXGP_ReservedFunc*>(&suite);
  for (size_t i = 0; i < sizeof(Suite) / sizeof(QXGP_ReservedFunc); ++i) slots[i] = &Unsupported;
  return suite;
}

}  // namespace tessary::suites
