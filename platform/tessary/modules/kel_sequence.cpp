// Module KEL, footage files: still sequences resolved to the file of a frame, and the change
// indicator of the footage that shows it.
#include <filesystem>
#include <new>

#include "platform/tessary/host/footage_specs.h"
#include "platform/tessary/mod_kel_sequence.h"

namespace {

using tessary::host::FindSeqSpec;

// The overload with an error code does not throw for file system errors; a path that cannot be
// examined simply counts as not there.
bool FileIsThere(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

QX_API QXErr KEL_IsStillSeq(KEL_SeqSpecH spec, uint8_t* sequence) {
  const KEL_SeqSpecOpaque* s = FindSeqSpec(spec);
  if (!s || !sequence) return QX_ERR_PARAMETER;
  *sequence = s->sequence ? 1 : 0;
  return QX_ERR_NONE;
}

// Needs a sequence spec tied to footage, since the footage maps time to a frame number. A zero
// time scale is refused because the time is a fraction over it.
QX_API QXErr KELp_GetFrameNumForStillSeq(KEL_SeqSpecH spec, int32_t time_value, uint32_t time_scale, int32_t* frame) {
  const KEL_SeqSpecOpaque* s = FindSeqSpec(spec);
  if (!s || !frame || time_scale == 0) return QX_ERR_PARAMETER;
  if (!s->sequence || !s->footage) return QX_ERR_STRUCT;
  *frame = static_cast<int32_t>(s->footage->SequenceFrameAt(Z_Time{time_value, time_scale}));
  return QX_ERR_NONE;
}

// Builds a one-file spec for a zero-based frame of the sequence. The caller owns it and gives it
// back with KEL_DisposeSeqSpec.
QX_API QXErr KELp_BuildFrameSeqFromFolder(int32_t frame, KEL_SeqSpecH spec, KEL_SeqSpecH* frame_spec) {
  if (frame_spec) *frame_spec = nullptr;
  KEL_SeqSpecOpaque* s = FindSeqSpec(spec);
  if (!s || !frame_spec) return QX_ERR_PARAMETER;
  if (!s->sequence) return QX_ERR_STRUCT;
  if (frame < 0 || static_cast<size_t>(frame) >= s->files.size()) return QX_ERR_RANGE;
  auto* built = new (std::nothrow) KEL_SeqSpecOpaque;
  if (!built) return QX_ERR_OUT_OF_MEMORY;
  built->name = s->name;
  built->files = {s->files[static_cast<size_t>(frame)]};
  built->page_height = s->page_height;
  // The comparison has to come before shown is overwritten. Frames resolved to files a, a, b set
  // changed to true, false, true; the first is true because nothing was showing yet.
  s->changed = !s->showing || s->shown != built->files[0];
  s->showing = true;
  s->shown = built->files[0];
  *frame_spec = tessary::host::BuiltSeqSpecs().Add(built);
  return QX_ERR_NONE;
}

// A spec is missing only when none of its files is there: a sequence with a single file left is
// still present, and an empty list counts as missing.
QX_API QXErr KEL_IsMissingSilent(KEL_SeqSpecH spec, uint8_t* missing) {
  const KEL_SeqSpecOpaque* s = FindSeqSpec(spec);
  if (!s || !missing) return QX_ERR_PARAMETER;
  *missing = 1;
  for (const std::string& file : s->files)
    if (FileIsThere(file)) {
      *missing = 0;
      break;
    }
  return QX_ERR_NONE;
}

QX_API QXErr KEL_DisposeSeqSpec(KEL_SeqSpecH spec) {
  if (!spec) return QX_ERR_NONE;
  // Only specs in the built set can be disposed of here; a handle outside it gets QX_ERR_PARAMETER
  // and stays untouched.
  KEL_SeqSpecOpaque* s = tessary::host::BuiltSeqSpecs().Find(spec);
  if (!s) return QX_ERR_PARAMETER;
  tessary::host::BuiltSeqSpecs().Remove(s);
  delete s;
  return QX_ERR_NONE;
}
