// TLGetGlyphLocations and TLGetGlyphLocationsWithWidthMode.
#include "engines/generated/tl_tables.h"
#include "fonts/client/classic_errors.h"
#include "fonts/client/tl_classic.h"
#include "fonts/client/design_vector.h"
#include "fonts/client/tl_holders.h"
#include "fonts/client/tl_procs_access.h"
#include "fonts/numeric/fixed_saturate.h"

using namespace tl_client;

namespace {

// Each record gets the pen position from before its own advance, and the pen is written back only
// once, after the last glyph. If a width call fails midway, the records placed so far keep their
// new positions while the pen stays where it was. A horizontal pen of {65536, 0} with advances of
// 0.5 and 0.25 gives x 65536 and 98304 and leaves the pen at 114688.
uint8_t PlaceGlyphs(MIVContainerHandle font, TLGlyphRecord* records, int32_t count,
                    const int32_t* matrix, const int32_t* designVector, int32_t* pen,
                    int32_t vertical, uint8_t modeFlag, int32_t modeValue) {
  // The matrix and the design vector may be absent; the pen and a run's records may not.
  if (pen == nullptr || (records == nullptr && count > 0)) return kTLErrOther;
  return ClassicBoundary([&]() -> uint8_t {
    TLHeldObject fontRef(font);
    float floatMatrix[6];
    FloatMatrixFromFixed4(matrix, floatMatrix);
    DesignVector design;
    if (designVector) design = ReadDesignVector(fontRef.Get(), designVector);

    auto newInstance = RequireProc<TLFontInstanceNewFontInstanceProc>(
        gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::NewFontInstance);
    MIVContainerHandle made = nullptr;
    Check(newInstance(&made, fontRef.Get(), floatMatrix, vertical, nullptr,
                      designVector ? design.values : nullptr, design.count, 0, 15, 0, 0));
    TLHeldObject instance(made, TLHeldObject::FromNew{});
    // Tested after the instance is made, so an empty run still reports a font the engine refuses.
    // The pen does not move.
    if (count <= 0) return kTLNoErr;

    auto getWidth = RequireProc<TLFontInstanceGetWidthProc>(gTLFontInstanceInterfaceTable,
                                                            TLFontInstanceInterfaceSel::GetWidth);
    // The advancing word: x for horizontal runs, y for vertical ones.
    const int axis = vertical ? 1 : 0;
    int32_t running = pen[axis];
    for (int32_t i = 0; i < count; ++i) {
      TLGlyphRecord& r = records[i];
      r.x = vertical ? pen[0] : running;
      r.y = vertical ? running : pen[1];
      float width[2] = {0, 0};
      Check(getWidth(instance.Get(), width, r.glyphID, modeFlag,
                     static_cast<TLWord>(static_cast<intptr_t>(modeValue))));
      // width[0] is the advance in both directions. It is cut to 16.16 before it is added, and the
      // sum stops at the int32 limits instead of wrapping.
      running = SaturatingAdd(running, FixedTruncFromFloat(width[0]));
    }
    pen[axis] = running;
    return kTLNoErr;
  });
}

}  // namespace

uint8_t TLGetGlyphLocations(MIVContainerHandle font, TLGlyphRecord* records, int32_t count,
                            const int32_t* matrix, const int32_t* designVector, int32_t* pen,
                            int32_t vertical) noexcept {
  return PlaceGlyphs(font, records, count, matrix, designVector, pen, vertical, 0, 0);
}

uint8_t TLGetGlyphLocationsWithWidthMode(MIVContainerHandle font, TLGlyphRecord* records,
                                         int32_t count, const int32_t* matrix,
                                         const int32_t* designVector, int32_t* pen,
                                         int32_t vertical, int32_t widthMode) noexcept {
  // The code PlaceGlyphs returns is dropped, so after a failure the caller sees 0 and an unmoved
  // pen.
  PlaceGlyphs(font, records, count, matrix, designVector, pen, vertical, 1, widthMode);
  return 0;
}
