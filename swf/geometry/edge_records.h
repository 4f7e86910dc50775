#pragma once
#include <cstdint>

class SwfOutline;

// An edge record stores each delta in at most 17 signed bits, so no delta may reach 65536
// twips (3276.8 pixels). Longer edges are written as several records that fit, keeping every
// shape valid whatever its size.
inline constexpr int64_t kMaxEdgeDelta = 65535;

enum class SwfEdgeDirection { kGeneral, kHorizontal, kVertical };

// Appends the straight edge (dx, dy) to the outline's records, split into equal collinear
// pieces when it is too wide; `direction` picks the record form of each piece.
void EmitStraightEdgeRecords(SwfOutline& outline, int64_t dx, int64_t dy,
                             SwfEdgeDirection direction);

// Appends the quadratic edge given by its control delta (from the start) and its anchor delta
// (from the control point), halved at t = 0.5 until each piece fits one record.
void EmitCurveRecords(SwfOutline& outline, int64_t controlDx, int64_t controlDy,
                      int64_t anchorDx, int64_t anchorDy);

// Truncates toward zero for a record delta; a value that is not finite or beyond any outline's
// reach raises SwfException (invalid geometry) carrying `object`.
int64_t TruncateDelta(double v, const void* object);
