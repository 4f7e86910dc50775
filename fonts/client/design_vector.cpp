/*
 * Turns a caller's 16.16 design coordinates into the engine's float vector, sized by the axis
 * count the engine reports for the font.
 */
#include "fonts/client/design_vector.h"

#include "engines/generated/tl_tables.h"
#include "fonts/client/tl_procs_access.h"

namespace tl_client {

int32_t NumDesignAxes(MIVContainerHandle font) {
  auto getNum = RequireProc<TLFontDictGetNumDesignAxesProc>(
      gTLFontDictInterfaceTable, TLFontDictInterfaceSel::GetNumDesignAxes);
  int32_t axes = 0;
  Check(getNum(font, &axes));
  return axes;
}

DesignVector ConvertDesignVector(int32_t axes, const int32_t* fixed) {
  // Checked before the loop, which would otherwise write past the four values.
  if (axes < 0 || axes > kMaxDesignAxes) throw KSTException("Bad font");
  DesignVector v;
  v.count = axes;
  // For example, 98304 becomes 1.5; unused axes stay 0.
  for (int32_t i = 0; i < axes; ++i) v.values[i] = FloatFromFixed(fixed[i]);
  return v;
}

DesignVector ReadDesignVector(MIVContainerHandle font, const int32_t* fixed) {
  return ConvertDesignVector(NumDesignAxes(font), fixed);
}

}  // namespace tl_client
