// Text runs converted from floats and placed as glyphs along a pen.
#include <cstring>

#include "engines/core/miv_error.h"
#include "fonts/classic/text_runs.h"
#include "fonts/numeric/fixed_matrix.h"
#include "fonts/numeric/fixed_saturate.h"

namespace tl_classic {
namespace {

// value × 65536 rounded half away from zero, saturated.
int32_t FixedHalfAway(float value) {
  // The product is exact in double, since scaling a float by 65536 only moves its exponent, so the
  // value is rounded once, by the half added below and the truncation.
  const double scaled = static_cast<double>(value) * 65536.0;
  // The half takes the sign of the value because truncation goes toward zero: a scaled -1.5
  // becomes -2.0 and then -2, while 1.5 becomes 2.
  return SaturateTruncToInt32(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
}

// Callers rely on this not returning: they go straight on to use the matrix, start point or glyph
// ids they have just checked.
[[noreturn]] void Fail(const char* message) { MIV_T_NMT::ThrowMIVError(message, "KST", 0, 0, 0); }

}  // namespace

// The record's x and y are integer words that hold float bits once a glyph is placed. Copying the
// bytes keeps the bits, where a cast would convert the number: 1.0f is stored as 0x3F800000, not
// 1.
float RecordFloat(int32_t word) noexcept {
  float f;
  std::memcpy(&f, &word, sizeof f);
  return f;
}

int32_t RecordWord(float value) noexcept {
  int32_t w;
  std::memcpy(&w, &value, sizeof w);
  return w;
}

void TextRunFromFloat(const FloatTextRun& in, TextRun* out, int32_t* design) noexcept {
  // The converted run stands alone. The list builder walks the chain of float runs itself, so a
  // successor here would have the wrong type and is not needed.
  out->next = nullptr;
  out->font = in.font;
  out->encoding = in.encoding;
  out->copiedWord = in.copiedWord;
  out->text = in.text;
  out->textLength = in.textLength;
  for (int i = 0; i < 4; ++i) out->matrix[i] = FixedHalfAway(in.matrix[i]);
  out->matrix[4] = out->matrix[5] = 0;
  out->startX = FixedHalfAway(in.startX);
  out->startY = FixedHalfAway(in.startY);
  out->designVector = nullptr;
  out->axisCount = in.axisCount;
  out->flags = in.flags;
  // Without room for the values designVector stays null while axisCount is still copied, and
  // RunToText throws on that pair.
  if (in.axisCount >= 1 && design != nullptr) {
    out->designVector = design;
    const int32_t n = in.axisCount < kTextRunMaxAxes ? in.axisCount : kTextRunMaxAxes;
    for (int32_t i = 0; i < n; ++i)
      design[i] = in.designVector ? FixedHalfAway(in.designVector[i]) : 0;
  }
}

void GetGlyphIDsInto(const void* codes, uint32_t codeBytes, const TLEncodingRecord* encoding,
                     MIVContainerHandle font, bool vertical, GlyphRecordArray& records,
                     uint32_t* count) {
  *count = 0;
  // The first call goes out with a count of 0. If it reports the array too small, the count it
  // left sizes the array for the second call; any other error is final.
  const uint8_t first =
      TLGetGlyphIDs(font, codes, codeBytes, encoding, vertical, records.Records(), count);
  if (first == kTLNoErr) return;
  if (first != kTLErrArrayTooSmall) Fail("Bad font");
  records.Resize(*count);
  // The array is asked for its address again, as Resize may have moved the records.
  if (TLGetGlyphIDs(font, codes, codeBytes, encoding, vertical, records.Records(), count) !=
      kTLNoErr)
    Fail("Can't get glyph ids");
}

void GetTextRunGlyphs(const TextRun& run, GlyphRecordArray& records, uint32_t* count,
                      bool vertical) {
  // Here text holds finished records and textLength is still in bytes; the division drops a
  // trailing piece shorter than one record.
  if (run.flags & kGRVDontComputePoints) {
    *count = run.textLength / sizeof(TLGlyphRecord);
    // A run that claims records but brings none fails as a run of codes without text does.
    if (*count && run.text == nullptr) Fail("Bad font");
    // The array only grows here, so it may hold more records than the run has. Later steps must go
    // by *count, not by records.Count().
    if (records.Count() < *count) records.Resize(*count);
    // Working on a copy lets the positioning step rewrite x and y without changing the caller's
    // run.
    if (*count) std::memcpy(records.Records(), run.text, *count * sizeof(TLGlyphRecord));
    return;
  }
  GetGlyphIDsInto(run.text, run.textLength, run.encoding, run.font, vertical, records, count);
}

// Needs at least one record, because the first is written without a test; PositionTextRunGlyphs
// returns early for a count of 0.
void PlaceGlyphsAlongPen(TLGlyphRecord* records, uint32_t count, MIVContainerHandle font,
                         float* matrix, const float* start, const int32_t* designVector,
                         bool vertical) {
  // The cleared translation is seen by the caller too: RunToText passes the same array on to the
  // new text object.
  matrix[4] = matrix[5] = 0;
  int32_t fixed[6];
  if (!FixedMatrixFromFloat(matrix, fixed)) Fail("matrix too big");
  int32_t pen[2] = {FixedHalfAway(start[0]), FixedHalfAway(start[1])};
  // The first glyph takes the float start itself, so it does not lose precision through the 16.16
  // pen.
  records[0].x = RecordWord(start[0]);
  records[0].y = RecordWord(start[1]);
  // Each pass moves the pen past the previous glyph and stores where it stops as the position of
  // glyph i, so count glyphs take count - 1 engine calls. With a start x of 100 and a first glyph
  // 12.5 wide, pen[0] goes from 6553600 to 7372800 and the second record gets 112.5.
  for (uint32_t i = 1; i < count; ++i) {
    // A scratch record carries the glyph id, so whatever the call writes into it cannot overwrite
    // positions already stored.
    TLGlyphRecord one{0, 0, records[i - 1].glyphID, 0};
    // A glyph the engine cannot place would leave every later one at a wrong position.
    const uint8_t placed = TLGetGlyphLocations(font, &one, 1, fixed, designVector, pen,
                                               vertical ? 1 : 0);
    if (placed != kTLNoErr) Fail("Can't get glyph locations");
    records[i].x = RecordWord(static_cast<float>(pen[0] / 65536.0));
    records[i].y = RecordWord(static_cast<float>(pen[1] / 65536.0));
  }
}

void PositionTextRunGlyphs(uint32_t count, TLGlyphRecord* records, const float* currentPoint,
                           const TextRun& run, bool vertical, float* matrix) {
  // An empty run succeeds before any check, even without a current point.
  if (count == 0) return;
  if (run.flags & kGRVDontComputePoints) {
    // The run's own positions are used as they stand, with neither currentPoint nor startX and
    // startY added.
    if (!(run.flags & kGRVExplicitPlacement))
      Fail("kGRVDontComputePoints & !kGRVExplicitPlacement not supported");
    if (!(run.flags & kGRVPointsAreFloats))
      for (uint32_t i = 0; i < count; ++i) {
        // Converted in place: the word 98304 becomes the bits of 1.5f. A second pass over the same
        // records would read those float bits as 16.16 numbers.
        records[i].x = RecordWord(static_cast<float>(records[i].x / 65536.0));
        records[i].y = RecordWord(static_cast<float>(records[i].y / 65536.0));
      }
    return;
  }
  float start[2];
  if (run.flags & kGRVExplicitPlacement) {
    start[0] = static_cast<float>(run.startX / 65536.0);
    start[1] = static_cast<float>(run.startY / 65536.0);
  } else {
    if (currentPoint == nullptr) Fail("currentPoint cannot be null");
    start[0] = currentPoint[0];
    start[1] = currentPoint[1];
  }
  // With no axes the design vector is ignored, even if the run carries a pointer.
  PlaceGlyphsAlongPen(records, count, run.font, matrix, start,
                      run.axisCount == 0 ? nullptr : run.designVector, vertical);
}

void PlaceTextRunGlyphs(const TextRun& run, GlyphRecordArray& records, const float* currentPoint,
                        uint32_t* count, float* matrix) {
  const bool vertical = (run.flags & kGRVVerticalRun) != 0;
  GetTextRunGlyphs(run, records, count, vertical);
  // Must follow the glyph step, which sets *count and may resize the array; only then is the
  // address of the records final.
  PositionTextRunGlyphs(*count, records.Records(), currentPoint, run, vertical, matrix);
}

}  // namespace tl_classic

TLOutlineIter* TLNewOutlineIterSimple(MIVContainerHandle font, const int32_t* matrix,
                                      const int32_t* designVector, const TLGlyphRecord* records,
                                      int32_t count, int32_t flag) noexcept {
  TLOutlineIter* iter = nullptr;
  const int32_t n = count;
  if (TLNewCreateOutlineIter(font, &iter, matrix, designVector, records, &n, flag ? 1u : 0u) !=
      0) {
    // The call may fail and still have set iter, so a partly made iterator is freed here before
    // null is returned.
    if (iter) TLFreeOutlineIter(iter);
    return nullptr;
  }
  return iter;
}
