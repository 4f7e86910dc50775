// Text runs to the font engine's text objects and text lists.
#include <cstring>

#include "engines/core/container.h"
#include "engines/core/vtab_cache.h"
#include "engines/tl/tl_factories.h"
#include "engines/tl/tl_method_lists.h"
#include "fonts/classic/classic_barrier.h"
#include "fonts/classic/text_runs.h"
#include "fonts/classic/tl_classic_calls.h"
#include "fonts/classic/tl_object_ref.h"
#include "fonts/client/tl_holders.h"
#include "fonts/client/tl_procs_access.h"
#include "fonts/numeric/fixed_matrix.h"
#include "platform/broker/tl_text_procs.h"

using MIV_T_NMT::MIVContainerBaseGeneric;

namespace tl_classic {
namespace {

// One entry is the glyph id, x and y, four bytes each, at offsets 0, 4 and 8.
constexpr uint32_t kGlyphEntryBytes = 12;

// Places the glyphs of one run, packs them into a shared buffer and makes a text object from it.
// Too many axes give null, other failures throw; the exported calls turn both into null.
MIVContainerHandle RunToText(const TextRun& run, const float* currentPoint) {
  // Must come before the loop below, which writes one value per axis into an array of four.
  if (run.axisCount > kTextRunMaxAxes) return nullptr;
  float design[kTextRunMaxAxes] = {};
  const bool hasDesign = run.axisCount > 0;
  if (hasDesign) {
    if (run.designVector == nullptr) throw KSTException("Bad font");
    for (int32_t i = 0; i < run.axisCount; ++i)
      design[i] = static_cast<float>(run.designVector[i] / 65536.0);
  }
  float matrix[6];
  FloatMatrixFromFixed(run.matrix, matrix);

  GlyphRecordArray records;
  uint32_t count = 0;
  // Also clears tx and ty of matrix when the glyphs are placed along the pen, so it has to run
  // before matrix goes to TLNewText.
  PlaceTextRunGlyphs(run, records, currentPoint, &count, matrix);
  // Keeps the 32-bit byte size from wrapping: 357913942 entries of 12 bytes would come out as 8
  // bytes, and the loop would write far past the buffer.
  if (count > UINT32_MAX / kGlyphEntryBytes) throw KSTException("Can't get glyph ids");
  tl_client::TLSharedBuffer glyphs(count * kGlyphEntryBytes);
  auto* bytes = static_cast<uint8_t*>(glyphs.Memory());
  for (uint32_t i = 0; i < count; ++i) {
    // The fields are copied one by one because an entry puts the glyph id first and leaves out the
    // record's fourth field.
    const TLGlyphRecord& r = records.Records()[i];
    std::memcpy(bytes + i * kGlyphEntryBytes, &r.glyphID, 4);
    std::memcpy(bytes + i * kGlyphEntryBytes + 4, &r.x, 4);  // already the float's bits
    std::memcpy(bytes + i * kGlyphEntryBytes + 8, &r.y, 4);
  }
  // The conditional takes the whole conjunction, so vertical writing wins: flags 8 give 1, flags
  // 12 give 0.
  const uint8_t writingMode =
      !(run.flags & kGRVVerticalRun) && (run.flags & kGRVWritingModeRun) ? 1 : 0;
  TLEncodingRef encoding(EncodingHandleOfRecord(run.encoding));
  TLFontDictRef font(run.font);

  ::TLObjectRef fontObj, encodingObj;
  // These plain references only carry handles; the holders above and the glyph buffer are locals
  // that last until after the TLNewText call.
  fontObj.handle = font.Get();
  encodingObj.handle = encoding.Get();
  TLSharedBufferRef glyphRef;
  glyphRef.handle = glyphs.Handle();
  MIVContainerBaseGeneric text(
      TLNewText(fontObj, matrix, glyphRef, encodingObj, writingMode, hasDesign ? design : nullptr,
                static_cast<TLWord>(run.axisCount), (run.flags & kGRVVerticalRun) ? 1 : 0,
                TLSharedBufferRef{}, TLSharedBufferRef{}, 2, TLRecord3{{0, 15, 0}}),
      true);
  if (text.Container() == nullptr) MIV_T_NMT::ThrowInvalidContainer();
  MIV_T_NMT::MIVVTabClient methods(text.Container(), TLTextMethodList());
  return text.Detach();
}

// Serves both kinds of run, needing only a next pointer and a convert that returns a text. Every
// run gets the same currentPoint: it does not move on to the end of the run before. An empty chain
// gives an empty list, not null.
template <typename Run, typename Convert>
MIVContainerHandle RunsToTextList(const Run* first, const float* currentPoint, Convert convert) {
  MIVContainerBaseGeneric list(TLNewTextListEmpty(), true);
  if (list.Container() == nullptr) MIV_T_NMT::ThrowInvalidContainer();
  MIV_T_NMT::MIVVTabClient methods(list.Container(), TLTextListMethodList());
  auto addText = MIVProcAs<TLTextListAddTextMethod>(methods.Method(TLTextListInterface::AddText));
  if (addText == nullptr) MIV_T_NMT::ThrowInvalidContainer();
  for (const Run* run = first; run != nullptr; run = run->next) {
    // A run that gives no text fails the whole list, which is then released.
    MIVContainerBaseGeneric text(convert(*run, currentPoint), true);
    if (text.Container() == nullptr) MIV_T_NMT::ThrowInvalidContainer();
    // A failed add throws as well, so the caller gets a complete list or none.
    tl_client::Check(addText(list.Container(), text.Container()));
  }
  return list.Detach();
}

}  // namespace
}  // namespace tl_classic

using namespace tl_classic;

// Converts this run alone and does not follow its next pointer.
MIVContainerHandle TLTextRunToText(const TextRun* run, const float* currentPoint) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&]() -> MIVContainerHandle {
    return run ? RunToText(*run, currentPoint) : nullptr;
  });
}

// A null first run gives an empty list here, whereas TLTextRunToText answers null with null.
MIVContainerHandle TLTextRunsToTextList(const TextRun* first, const float* currentPoint) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&] {
    return RunsToTextList(first, currentPoint, [](const TextRun& run, const float* point) {
      return RunToText(run, point);
    });
  });
}

MIVContainerHandle TLGlyphRunsToTextList(const FloatTextRun* first,
                                         const float* currentPoint) noexcept {
  return GuardedCall<MIVContainerHandle>(nullptr, [&] {
    return RunsToTextList(first, currentPoint, [](const FloatTextRun& run, const float* point) {
      TextRun fixed;
      int32_t design[kTextRunMaxAxes] = {};
      // The converted run points into design, so both must live until RunToText returns. A float
      // run with axes but no vector gets zeros here, while a TextRun in that state is refused.
      TextRunFromFloat(run, &fixed, design);
      return RunToText(fixed, point);
    });
  });
}
