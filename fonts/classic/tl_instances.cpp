// Font instances, glyph metrics, baselines and composite glyph ids of the classic interface.
#include "engines/generated/tl_tables.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_instance_calls.h"
#include "fonts/classic/tl_instance_support.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/design_vector.h"
#include "fonts/client/tl_procs_access.h"
#include "fonts/numeric/fixed_saturate.h"
#include "platform/broker/tl_instance_procs.h"

using tl_client::Check;
using tl_client::RequireProc;

namespace tl_classic {

// Asks the engine for an instance and hands back the raw handle, so the caller must adopt it at
// once, as both callers here do with AdoptAs. The encoding and the design vector may be null:
// TLTranslateBaseline passes neither, with an axis count of 0.
MIVContainerHandle NewInstance(const TLFontDictRef& font, const float* matrix, int32_t vertical,
                               MIVContainerHandle encoding, const float* design,
                               int32_t axisCount) {
  auto newInstance = RequireProc<TLFontInstanceNewFontInstanceProc>(
      gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::NewFontInstance);
  MIVContainerHandle made = nullptr;
  // Check throws on an engine error, so the return below is reached only when the call succeeded.
  Check(newInstance(&made, font.Get(), matrix, vertical, encoding, design, axisCount, 0, 15, 0,
                    0));
  return made;
}

int32_t WritingDirection(MIVContainerHandle instance) {
  auto p = RequireProc<TLFontInstanceGetWritingDirectionProc>(
      gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::GetWritingDirection);
  int32_t direction = 0;
  Check(p(instance, &direction));
  return direction;
}

// The result is the engine's float; TLGetGlyphMetrics does the conversion to 16.16. The mode flag
// and value go to the engine as given.
float GlyphAdvance(MIVContainerHandle instance, uint32_t glyph, uint8_t modeFlag,
                   TLWord modeValue) {
  auto p = RequireProc<TLFontInstanceGetWidthProc>(gTLFontInstanceInterfaceTable,
                                                   TLFontInstanceInterfaceSel::GetWidth);
  float width[2] = {0, 0};
  Check(p(instance, width, glyph, modeFlag, modeValue));
  return width[0];
}

}  // namespace tl_classic

using namespace tl_classic;

// Every intermediate object sits in a holder, so a throw at any step releases what was taken so
// far and GuardedCall turns it into 0.
MIVContainerHandle TLCreateFontInstance(MIVContainerHandle font, const int32_t* matrix,
                                        const int32_t* designVector,
                                        const TLEncodingRecord* encoding,
                                        int32_t vertical) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    TLFontDictRef held(font);
    // CopyHandle's result is adopted, so this holder gives that reference back on leaving. Without
    // an encoding record the engine gets a null encoding.
    TLEncodingRef encodingRef = AdoptAs<TLEncodingRef>(
        encoding ? encoding->CopyHandle() : nullptr);
    float floatMatrix[6];
    tl_client::FloatMatrixFromFixed4(matrix, floatMatrix);
    // A font with more axes than the vector holds is refused rather than read past its end
    // (ConvertDesignVector throws).
    tl_client::DesignVector design;
    // Read only when the caller gave a vector; otherwise the engine gets a null design pointer
    // along with the count of a default-built DesignVector.
    if (designVector) design = tl_client::ReadDesignVector(held.Get(), designVector);
    TLFontInstanceRef instance = AdoptAs<TLFontInstanceRef>(
        NewInstance(held, floatMatrix, vertical, encodingRef.Get(),
                    designVector ? design.values : nullptr, design.count));
    // Detach moves the one reference out to the caller; returning Get() instead would hand out a
    // handle the holder releases on the way out.
    return instance.Detach();
  });
}

// Has its own try block rather than GuardedCall because *out must tell the kinds of failure apart,
// which a single fallback value cannot do.
uint32_t TLGetInstanceGlyphID(MIVContainerHandle instance, uintptr_t a, uintptr_t c,
                              int32_t* out) noexcept {
  if (instance == nullptr) {
    if (out) *out = static_cast<int32_t>(c);
    return 0;
  }
  try {
    TLFontInstanceRef held(instance);
    int32_t second = 0;
    // The engine writes the flag to a local, so *out changes only once the outcome is known. The
    // last argument, 0, is also the glyph value the call starts from.
    const uint32_t glyph = held.GetGlyphID(a, c, &second, 0);
    if (out) *out = second;
    return glyph;
  } catch (const MIV_T_NMT::CMIVError& e) {
    // The character code is cut to 32 bits here, as on the null-instance path. An exception of
    // another type goes to the handler below and leaves *out as it was.
    if (out) *out = e.Matches("TL", 0) ? static_cast<int32_t>(c) : 1;
    return 0;
  } catch (...) {
    return 0;
  }
}

void TLGetGlyphMetrics(MIVContainerHandle instance, uint32_t glyph, int32_t* advanceX,
                       int32_t* advanceY, int32_t* box, int32_t* extra1,
                       int32_t* extra2) noexcept {
  // Cleared before the guarded part, so both are 0 even when the engine calls fail.
  if (extra1) *extra1 = 0;
  if (extra2) *extra2 = 0;
  GuardedCall([&] {
    TLFontInstanceRef held(instance);
    const bool horizontal = WritingDirection(held.Get()) == 0;
    // The writing direction picks which output gets the advance; the other one is zeroed only
    // after the advance was obtained.
    int32_t* along = horizontal ? advanceX : advanceY;
    int32_t* across = horizontal ? advanceY : advanceX;
    // Truncation drops the part below 1/65536: an advance of 0.75 becomes 49152, and 1.31/65536
    // becomes 1, its negative -1.
    if (along) *along = FixedTruncFromFloat(GlyphAdvance(held.Get(), glyph, 0, 1));
    if (across) *across = 0;
    if (box) {
      auto p = RequireProc<TLFontInstanceGetBBoxProc>(gTLFontInstanceInterfaceTable,
                                                      TLFontInstanceInterfaceSel::GetBBox);
      // The engine fills a local array first, so box is either converted whole or left untouched
      // when GetBBox fails.
      float b[4] = {0, 0, 0, 0};
      Check(p(held.Get(), glyph, b));
      for (int i = 0; i < 4; ++i) box[i] = FixedTruncFromFloat(b[i]);
    }
  });
}

// Builds a temporary instance only to ask for the baseline delta, then shifts the caller's arrays
// in place. All engine calls come before the first move, so an engine error leaves both arrays
// unchanged.
uint8_t TLTranslateBaseline(MIVContainerHandle font, TLGlyphRecord* records, int32_t recordCount,
                            int32_t* points, int32_t pointCount, const int32_t* matrix,
                            uintptr_t from, uintptr_t to, int32_t vertical) noexcept {
  return ClassicCall("TLTranslateBaseline", [&]() -> ClassicResultCode {
    TLFontDictRef held(font);
    float floatMatrix[6];
    tl_client::FloatMatrixFromFixed4(matrix, floatMatrix);
    TLFontInstanceRef instance =
        AdoptAs<TLFontInstanceRef>(NewInstance(held, floatMatrix, vertical, nullptr, nullptr, 0));
    auto p = RequireProc<TLFontInstanceGetBaselineDeltasProc>(
        gTLFontInstanceInterfaceTable, TLFontInstanceInterfaceSel::GetBaselineDeltas);
    float dx = 0, dy = 0;
    Check(p(instance.Get(), from, to, &dx, &dy));
    // Converted once and then added as integers, so every record and point moves by exactly the
    // same amount; a delta of 0.25 adds 16384.
    const int32_t deltaX = FixedTruncFromFloat(dx), deltaY = FixedTruncFromFloat(dy);
    auto move = [&](int32_t& x, int32_t& y) {
      // A coordinate near the end of the 32-bit range stops at the limit instead of wrapping to
      // the other sign. Each axis with a zero delta is skipped.
      if (deltaX != 0) x = SaturatingAdd(x, deltaX);
      if (deltaY != 0) y = SaturatingAdd(y, deltaY);
    };
    if (records)
      for (int32_t i = 0; i < recordCount; ++i) move(records[i].x, records[i].y);
    // points holds two words per point, so it needs 2 * pointCount entries: point 3 is words 6 and
    // 7. A count of 0 or less moves nothing.
    if (points)
      for (int32_t i = 0; i < pointCount; ++i) move(points[2 * i], points[2 * i + 1]);
    return kTLNoErr;
  });
}

uint8_t TLGetComponentGlyphID(MIVContainerHandle font, int32_t* index, uint32_t* glyph) noexcept {
  return ClassicCall("TLGetComponentGlyphID", [&]() -> ClassicResultCode {
    if (glyph == nullptr) return kTLErrOther;  // the glyph goes in and comes out through it
    TLFontDictRef held(font);
    auto p = RequireProc<TLFontDictGetComponentIndexAndGlyphIDProc>(
        gTLFontDictInterfaceTable, TLFontDictInterfaceSel::GetComponentIndexAndGlyphID);
    int32_t component = 0;
    // The old glyph is passed by value before the engine writes the new one through the same
    // pointer. The component goes through a local, so *index changes only on success.
    Check(p(held.Get(), *glyph, &component, glyph));
    if (index) *index = component;
    return kTLNoErr;
  });
}

uint8_t TLGetKOMGlyphID(MIVContainerHandle font, const int32_t* index, uint32_t* glyph) noexcept {
  return ClassicCall("TLGetKOMGlyphID", [&]() -> ClassicResultCode {
    TLFontDictRef held(font);
    auto p = RequireProc<TLFontDictGetKOMGlyphIDProc>(gTLFontDictInterfaceTable,
                                                      TLFontDictInterfaceSel::GetKOMGlyphID);
    uint32_t composite = 0;
    // A null index stands for component 0 and a null glyph for glyph 0. The index is sign-extended
    // to a full word, and the result lands in a local so *glyph keeps its value when the call
    // fails.
    Check(p(held.Get(), &composite, static_cast<TLWord>(static_cast<intptr_t>(index ? *index : 0)),
            glyph ? *glyph : 0));
    if (glyph) *glyph = composite;
    return kTLNoErr;
  });
}
