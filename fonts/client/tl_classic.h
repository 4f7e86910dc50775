// The classic font calls the exporter uses for path text. Every call reports failure as a
// classic error code and lets no exception out. Coordinates are signed 16.16 fixed values.
#pragma once

#include <cstdint>

#include "platform/broker/miv_types.h"

// One glyph of a run, owned by the caller: pen position, glyph id and a word no call touches.
struct TLGlyphRecord {
  int32_t x;
  int32_t y;
  uint32_t glyphID;
  int32_t spare;
};
static_assert(sizeof(TLGlyphRecord) == 16);

// A predefined encoding kept by the font client: {encoding with a reference of its own, buffer}.
struct TLEncodingRecord {
  MIVContainerHandle encoding;
  void* buffer;
};

struct TLOutlineIter;

// Classic error codes.
enum : uint8_t {
  kTLNoErr = 0,
  kTLErrEngineID3 = 2,
  kTLErrEngineID0 = 4,
  kTLErrOther = 5,
  kTLErrArrayTooSmall = 6,
  kTLErrEngineID1 = 7,
  kTLErrEngineID2 = 13,
};

// Outline steps of TLOutlineIterNext.
enum : int8_t {
  kTLOutlineDone = 0,
  kTLOutlineNewContour = 1,
  kTLOutlineMoveTo = 2,
  kTLOutlineLineTo = 3,
  kTLOutlineCurveTo = 4,
  kTLOutlineClosePath = 5,
  kTLOutlineEndContour = 6,
};

// Start-up with the broker's get-proc: 1 when ready, 0 otherwise (nothing left behind).
int32_t TL4CLInit(MIVGetProcPtr getProc) noexcept;
// Frees the caches and shuts the broker client down; does nothing when not started.
void TL4CLTerminate() noexcept;
// Frees the caches, predefined encodings and default font set; safe at any time.
void TL4CLFreeCaches() noexcept;

// The record of a predefined encoding kind (0, 1, 2 = 3, 8, 9, 12, 13), kept by the client; null
// for other kinds or when the engine refuses.
TLEncodingRecord* TLGetPreDefEncoding(uint32_t kind) noexcept;

// The glyph calls below answer 5 for a missing output or count, and for a missing array that
// is not empty (no records with a count of 0 asks TLGetGlyphIDs for the run's glyph count).

// Glyph ids of codeBytes bytes of codes into records (capacity *count on entry); *count becomes
// the run's glyph count. 6 when that exceeds the capacity (records untouched).
uint8_t TLGetGlyphIDs(MIVContainerHandle font, const void* codes, uint32_t codeBytes,
                      const TLEncodingRecord* encoding, int32_t vertical, TLGlyphRecord* records,
                      uint32_t* count) noexcept;

// Pen positions of count glyphs along the pen, moving the pen by each advance. matrix: four
// 16.16 values {a, b, c, d} or null; designVector: one 16.16 value per design axis or null.
uint8_t TLGetGlyphLocations(MIVContainerHandle font, TLGlyphRecord* records, int32_t count,
                            const int32_t* matrix, const int32_t* designVector, int32_t* pen,
                            int32_t vertical) noexcept;
// The same with a width mode; returns 0 in every case.
uint8_t TLGetGlyphLocationsWithWidthMode(MIVContainerHandle font, TLGlyphRecord* records,
                                         int32_t count, const int32_t* matrix,
                                         const int32_t* designVector, int32_t* pen,
                                         int32_t vertical, int32_t widthMode) noexcept;

// Flags of TLNewCreateOutlineIter.
enum : uint32_t {
  kTLOutlineIdentityExtraction = 1,  // the extraction gets the identity matrix instead of none
  kTLOutlineVertical = 2,
  kTLOutlineTextFlag = 4,
};
// An iterator over the outlines of a positioned run; *iter stays null on failure.
int32_t TLNewCreateOutlineIter(MIVContainerHandle font, TLOutlineIter** iter,
                               const int32_t* matrix, const int32_t* designVector,
                               const TLGlyphRecord* records, const int32_t* count,
                               uint32_t flags) noexcept;
// The next step; writes only the coordinates the step has.
int8_t TLOutlineIterNext(TLOutlineIter* iter, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                         int32_t* x3, int32_t* y3) noexcept;
void TLFreeOutlineIter(TLOutlineIter* iter) noexcept;
