// The outline iterator: the engine's text outlines in a shared bezier path, read step by step.
#include <cstring>
#include <limits>
#include <new>

#include "engines/core/container.h"
#include "engines/core/miv_memory.h"
#include "engines/core/vtab_cache.h"
#include "engines/generated/grv_tables.h"
#include "engines/generated/tl_tables.h"
#include "engines/tl/tl_factories.h"
#include "engines/tl/tl_method_lists.h"
#include "fonts/client/classic_errors.h"
#include "fonts/client/tl_classic.h"
#include "fonts/client/design_vector.h"
#include "fonts/client/outline_iter_state.h"
#include "fonts/client/tl_holders.h"
#include "fonts/client/tl_procs_access.h"
#include "fonts/numeric/fixed_saturate.h"
#include "platform/broker/grv_procs.h"

using MIV_T_NMT::MIVContainerBaseGeneric;
using namespace tl_client;

namespace {

constexpr uint32_t kGlyphRecordBytes = 12;

// Field k (2 to 11) of the iterator's state addresses.
void** Field(TLOutlineIter* it, int k) { return &it->state[k - 2]; }

// GetState puts into each slot the address of a word inside the path, and its arguments do not
// follow the field numbers. CreateIter relies on this mapping: fields 2 and 4 bound the points, 3
// and 5 the op codes, 10 and 9 the contours.
void ReadState(MIVTableRef table, MIVContainerHandle path, TLOutlineIter* it) {
  auto getState = MIVProcAs<GRVSharedBezierPathGetStateProc>(
      table[GRVSharedBezierPathInterfaceSel::GetState]);
  if (getState == nullptr) throw KSTException("couldn't construct shared bezier path interface");
  getState(path, Field(it, 2), Field(it, 3), Field(it, 4), Field(it, 5), Field(it, 7),
           Field(it, 10), Field(it, 9), Field(it, 11), Field(it, 6), Field(it, 8));
}

// The slot holds the address of a word in the path, and that word holds the array pointer. The
// result is the pointer at the time of the call, so it has to be read after the path is filled.
template <typename T>
T* Through(void* address) {
  return address ? *static_cast<T**>(address) : nullptr;
}

MIVTableRef BezierPathInterface() {
  MIVTableRef table = GetGRVSharedBezierPathInterface();
  if (table == nullptr) throw KSTException("couldn't construct shared bezier path interface");
  return table;
}

// Frees a half-built iterator when something throws before CreateIter hands it out.
struct IterDeleter {
  TLOutlineIter* it = nullptr;
  ~IterDeleter() {
    if (it) TLFreeOutlineIter(it);
  }
};

int32_t CreateIter(MIVContainerHandle font, TLOutlineIter** out, const int32_t* matrix,
                   const int32_t* designVector, const TLGlyphRecord* records, int32_t count,
                   uint32_t flags) {
  TLHeldObject fontRef(font);
  const int32_t axes = NumDesignAxes(fontRef.Get());
  DesignVector design;
  if (designVector) design = ConvertDesignVector(axes, designVector);
  float floatMatrix[6];
  FloatMatrixFromFixed4(matrix, floatMatrix);

  // An empty (or negative) run gives a text without glyphs; a run too long for a buffer size
  // is refused before anything is allocated.
  const uint32_t glyphs = count > 0 ? static_cast<uint32_t>(count) : 0;
  // 4294967295 / 12 makes 357913941 glyphs the longest run accepted.
  if (glyphs > std::numeric_limits<uint32_t>::max() / kGlyphRecordBytes)
    throw KSTException("Can't get glyph ids");
  TLSharedBuffer buffer(glyphs * kGlyphRecordBytes);
  auto* bytes = static_cast<uint8_t*>(buffer.Memory());
  for (uint32_t i = 0; i < glyphs; ++i) {
    const float x = FloatFromFixed(records[i].x), y = FloatFromFixed(records[i].y);
    // The engine's record starts with the glyph id, unlike TLGlyphRecord, which starts with x.
    // Glyph 1 has its id at byte 12, x at 16 and y at 20.
    std::memcpy(bytes + i * 12, &records[i].glyphID, 4);
    std::memcpy(bytes + i * 12 + 4, &x, 4);
    std::memcpy(bytes + i * 12 + 8, &y, 4);
  }

  TLObjectRef fontObj;
  fontObj.handle = fontRef.Get();
  TLSharedBufferRef glyphRef;
  glyphRef.handle = buffer.Handle();
  MIVContainerBaseGeneric text(
      TLNewText(fontObj, floatMatrix, glyphRef, TLObjectRef{}, (flags & 4) ? 1 : 0,
                designVector ? design.values : nullptr, designVector ? design.count : 0,
                (flags & 2) ? 1 : 0, TLSharedBufferRef{}, TLSharedBufferRef{}, 2,
                TLRecord3{{0, 15, 0}}),
      true);
  if (text.Container() == nullptr) MIV_T_NMT::ThrowInvalidContainer();
  MIVProcPtr* methods = TLTextMethodList().Lookup(text.Container());
  if (methods == nullptr) MIV_T_NMT::ThrowInvalidContainer();

  MIVTableRef pathTable = BezierPathInterface();
  auto newPath =
      MIVProcAs<GRVNewSharedBezierPathProc>(pathTable[GRVSharedBezierPathInterfaceSel::NewPath]);
  if (newPath == nullptr) throw KSTException("couldn't construct shared bezier path interface");
  MIVContainerBaseGeneric path(newPath(1024, 0), true);
  if (path.Container() == nullptr) MIV_T_NMT::ThrowInvalidContainer();
  {
    // The addresses read here are thrown away. The call is made for its exception, so that a table
    // without GetState fails before any outline is extracted.
    TLOutlineIter probe{};
    ReadState(pathTable, path.Container(), &probe);
  }

  auto getOutlines =
      MIVProcAs<TLTextGetOutlinesMethod>(methods[TLTextInterface::GetOutlines]);
  if (getOutlines == nullptr) MIV_T_NMT::ThrowInvalidContainer();
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  const int32_t clip[4] = {std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<int32_t>::max()};
  int32_t result = 0;
  Check(getOutlines(text.Container(), (flags & 1) ? identity : nullptr, clip, 4, path.Container(),
                    &result));

  IterDeleter guard;
  guard.it = static_cast<TLOutlineIter*>(MIVAllocOrThrow(sizeof(TLOutlineIter)));
  TLOutlineIter* it = guard.it;
  // Leaves the path handle null, which is what the guard finds if taking the reference below
  // throws.
  std::memset(static_cast<void*>(it), 0, sizeof *it);
  MIVContainerBaseGeneric kept(path.Container());  // the iterator's own reference
  it->path = kept.Detach();
  it->pathInterface = BezierPathInterface();
  ReadState(it->pathInterface, it->path, it);
  const auto* contourBegin = Through<const uint8_t>(*Field(it, 10));
  const auto* contourEnd = Through<const uint8_t>(*Field(it, 9));
  const auto* opBegin = Through<const uint8_t>(*Field(it, 3));
  const auto* opEnd = Through<const uint8_t>(*Field(it, 5));
  // A contour entry has 8 bytes and an op code 4, so 24 bytes of contours make 3. Null pointers,
  // as in an empty path, give 0.
  it->contourCount = static_cast<uint32_t>((contourEnd - contourBegin) / 8);
  it->contours = reinterpret_cast<const int32_t*>(contourBegin);
  it->opCount = static_cast<uint32_t>((opEnd - opBegin) / 4);
  it->points = Through<const float>(*Field(it, 2));
  const auto* pointEnd = Through<const float>(*Field(it, 4));
  // Counts floats, not points: two points count as 4. A null array, or an end that is not past the
  // start, gives 0.
  it->pointCount =
      it->points && pointEnd > it->points ? static_cast<uint32_t>(pointEnd - it->points) : 0;
  it->ops = reinterpret_cast<const int32_t*>(opBegin);
  it->currentContour = 0;
  // TLOutlineIterNext finds later contours by their first op index, but contour 0 has no boundary
  // before it, so this flag announces it.
  it->newContourPending = true;
  it->pointCursor = 0;
  it->opCursor = 0;
  *out = it;
  // The caller owns the iterator from here on and gives it back through TLFreeOutlineIter.
  guard.it = nullptr;
  return 0;
}

}  // namespace

int32_t TLNewCreateOutlineIter(MIVContainerHandle font, TLOutlineIter** iter,
                               const int32_t* matrix, const int32_t* designVector,
                               const TLGlyphRecord* records, const int32_t* count,
                               uint32_t flags) noexcept {
  if (iter == nullptr) return kTLErrOther;
  *iter = nullptr;
  if (count == nullptr || (records == nullptr && *count > 0)) return kTLErrOther;
  // The classic code widens with its sign, as the callers of this call expect.
  return static_cast<int32_t>(static_cast<int8_t>(ClassicBoundary([&]() -> uint8_t {
    return static_cast<uint8_t>(
        CreateIter(font, iter, matrix, designVector, records, *count, flags));
  })));
}

// Contour starts and ends are steps of their own that take no op code or point. One contour with
// the codes 0, 1, 3 gives NewContour, MoveTo, LineTo, ClosePath, EndContour, and then Done on each
// later call. A path without op codes gives EndContour first, then Done.
int8_t TLOutlineIterNext(TLOutlineIter* it, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                         int32_t* x3, int32_t* y3) noexcept {
  if (it == nullptr) return kTLOutlineDone;
  if (it->opCursor == it->opCount) {
    ++it->opCursor;
    return kTLOutlineEndContour;
  }
  if (it->opCursor > it->opCount) return kTLOutlineDone;
  if (it->newContourPending) {
    it->newContourPending = false;
    return kTLOutlineNewContour;
  }
  const uint32_t next = it->currentContour + 1;
  // When the contour after this one starts at the same op, this one is empty and gives NewContour
  // and EndContour with nothing between them.
  if (next < it->contourCount && it->opCursor == static_cast<uint32_t>(it->contours[next * 2])) {
    it->newContourPending = true;
    it->currentContour = next;
    return kTLOutlineEndContour;
  }
  const int32_t code = it->ops[it->opCursor];
  // Points and op codes that a step takes; a code above 3 ends the run.
  uint32_t floats = 2, codes = 1;
  // A curve has one op code for each of its three points: from op 1 and float 2 the cursors move
  // to op 4 and float 8.
  if (code == 2) {
    floats = 6;
    codes = 3;
  } else if (code < 0 || code > 3) {
    ++it->opCursor;
    return kTLOutlineDone;
  }
  // Compares with what is left instead of adding to the cursors, so no sum can overflow. opCursor
  // is below opCount here and pointCursor is tested first, so neither subtraction wraps. With 8
  // floats and the cursor at 4, a curve needs 6, finds 4 and ends the outline.
  if (codes > it->opCount - it->opCursor || it->pointCursor > it->pointCount ||
      floats > it->pointCount - it->pointCursor) {
    // A short step ends the outline: its contour closes and nothing follows.
    it->opCursor = it->opCount + 1;
    return kTLOutlineEndContour;
  }
  it->opCursor += codes;
  const float* p = it->points + it->pointCursor;
  it->pointCursor += floats;
  auto put = [](int32_t* out, float v) {
    if (out) *out = FixedTruncFromFloat(v);
  };
  switch (code) {
    case 0:
    case 1:
      put(x1, p[0]);
      put(y1, p[1]);
      return code == 0 ? kTLOutlineMoveTo : kTLOutlineLineTo;
    case 2:
      put(x1, p[0]);
      put(y1, p[1]);
      put(x2, p[2]);
      put(y2, p[3]);
      put(x3, p[4]);
      put(y3, p[5]);
      return kTLOutlineCurveTo;
    default:
      return kTLOutlineClosePath;  // its point is the contour's start, skipped
  }
}

void TLFreeOutlineIter(TLOutlineIter* it) noexcept {
  if (it == nullptr) return;
  // The temporary takes over the iterator's reference and drops it, before the block that holds
  // the handle is freed. The points, op codes and contours belong to the path, so nothing may read
  // them through this iterator afterwards.
  MIVContainerBaseGeneric(it->path, true).Release();
  MIVFreeBlock(it);
}
