// Text runs of the classic interface: positioned text given as a chain of runs, placed as glyphs
// along a pen and turned into the font engine's text objects and text lists.
#pragma once

#include <cstdint>

#include "fonts/classic/glyph_record_array.h"
#include "fonts/client/tl_classic.h"

// Flags of a run.
enum : uint32_t {
  kGRVExplicitPlacement = 1,   // the start point is the run's own
  kGRVVerticalRun = 4,         // vertical writing
  kGRVWritingModeRun = 8,      // with value 4 clear: the text's writing-mode byte is 1
  kGRVDontComputePoints = 32,  // the run brings its own glyph records and positions
  kGRVPointsAreFloats = 64,    // those positions are already floats
};

struct TextRun {
  TextRun* next;
  MIVContainerHandle font;
  const TLEncodingRecord* encoding;
  uintptr_t copiedWord;        // copied, not read
  const void* text;            // character codes, or TLGlyphRecords with kGRVDontComputePoints
  uint32_t textLength;         // in bytes
  int32_t matrix[6];           // a, b, c, d, tx, ty in 16.16
  const int32_t* designVector; // 16.16, one per axis
  int32_t axisCount;           // at most 4
  uint32_t flags;
  int32_t startX, startY;      // 16.16
};

struct FloatTextRun {
  FloatTextRun* next;
  MIVContainerHandle font;
  const TLEncodingRecord* encoding;
  uintptr_t copiedWord;
  const void* text;
  uint32_t textLength;
  float matrix[6];             // tx and ty are not read
  const float* designVector;
  int32_t axisCount;
  uint32_t flags;
  float startX, startY;
};

namespace tl_classic {

constexpr int32_t kTextRunMaxAxes = 4;

// The run in 16.16 (values rounded half away from zero, tx = ty = 0). design receives the
// design vector: room for kTextRunMaxAxes words; a longer vector keeps its count (and is
// refused where it is used) but only that many values.
void TextRunFromFloat(const FloatTextRun& in, TextRun* out, int32_t* design) noexcept;

// Glyph ids and float positions of the run into records; *count becomes the glyph count.
// currentPoint: two floats, the start of a run without explicit placement. matrix: the run's
// six floats; its tx and ty are cleared when the glyphs are placed along the pen. Throws.
void PlaceTextRunGlyphs(const TextRun& run, GlyphRecordArray& records, const float* currentPoint,
                        uint32_t* count, float* matrix);
// The steps of PlaceTextRunGlyphs.
void GetTextRunGlyphs(const TextRun& run, GlyphRecordArray& records, uint32_t* count,
                      bool vertical);
void GetGlyphIDsInto(const void* codes, uint32_t codeBytes, const TLEncodingRecord* encoding,
                     MIVContainerHandle font, bool vertical, GlyphRecordArray& records,
                     uint32_t* count);
void PositionTextRunGlyphs(uint32_t count, TLGlyphRecord* records, const float* currentPoint,
                           const TextRun& run, bool vertical, float* matrix);
void PlaceGlyphsAlongPen(TLGlyphRecord* records, uint32_t count, MIVContainerHandle font,
                         float* matrix, const float* start, const int32_t* designVector,
                         bool vertical);

// The float stored in a record's x or y word, and back.
float RecordFloat(int32_t word) noexcept;
int32_t RecordWord(float value) noexcept;

}  // namespace tl_classic

// An outline iterator over count records in one call (flag: 0 or 1 of kTLOutlineIdentity...);
// null on failure.
TLOutlineIter* TLNewOutlineIterSimple(MIVContainerHandle font, const int32_t* matrix,
                                      const int32_t* designVector, const TLGlyphRecord* records,
                                      int32_t count, int32_t flag) noexcept;

// A text object of one run (a reference for the caller), or 0 when the run has more than four
// design axes or anything fails. currentPoint: two floats where a run without explicit
// placement starts, or null.
MIVContainerHandle TLTextRunToText(const TextRun* run, const float* currentPoint) noexcept;
// A text list of every run of the chain (a reference for the caller); 0 when any run fails.
MIVContainerHandle TLTextRunsToTextList(const TextRun* first, const float* currentPoint) noexcept;
MIVContainerHandle TLGlyphRunsToTextList(const FloatTextRun* first,
                                         const float* currentPoint) noexcept;
