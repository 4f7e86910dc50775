// Module KEL, footage files: the file spec of footage, which names one file or a still sequence
// (one file per frame, docs/project-format.md), the spec of the file a still sequence shows at a
// time, and whether a spec's file is there. Artwork footage hands its spec out in its record
// (mod_dymp.h).
#pragma once

#include "platform/tessary/mod_kel.h"

typedef struct KEL_SeqSpecOpaque* KEL_SeqSpecH;

// *sequence = 1 when spec is a still sequence, 0 when it names one file. A null or unknown spec
// or a null out: QX_ERR_PARAMETER.
QX_API QXErr KEL_IsStillSeq(KEL_SeqSpecH spec, uint8_t* sequence);

// *frame: the frame of the still sequence shown at the source time time_value / time_scale
// seconds: floor(seconds x the sequence's frame rate), 0 before the start, the last frame after
// the end (the footage holds its last frame). spec naming one file: QX_ERR_STRUCT; a null or
// unknown spec, a time scale of 0 or a null out: QX_ERR_PARAMETER.
QX_API QXErr KELp_GetFrameNumForStillSeq(KEL_SeqSpecH spec, int32_t time_value, uint32_t time_scale, int32_t* frame);

// *frame_spec: a new spec naming the file of frame `frame` (0 first) of the still sequence spec;
// the caller gives it back with KEL_DisposeSeqSpec. The file need not be there (a missing frame,
// see KEL_IsMissingSilent). The footage of spec now shows that file: its record's change
// indicator (D_YMp_FootageRecord.changed) is set when that is another file than the footage
// showed at the previous call (or this is the first), and cleared when it is the same. spec
// naming one file: QX_ERR_STRUCT; a frame outside the sequence: QX_ERR_RANGE; a null or unknown
// spec or a null out: QX_ERR_PARAMETER. *frame_spec is null on failure.
QX_API QXErr KELp_BuildFrameSeqFromFolder(int32_t frame, KEL_SeqSpecH spec, KEL_SeqSpecH* frame_spec);

// *missing = 1 when the spec's file is not there (a still sequence: when none of its files is),
// else 0. Silent: nothing goes to the user or the host's messages. Whether a file that is there
// reads as artwork is not checked here (D_YMp_GetDisplayList tells). A null or unknown spec or a
// null out: QX_ERR_PARAMETER.
QX_API QXErr KEL_IsMissingSilent(KEL_SeqSpecH spec, uint8_t* missing);

// Gives back a spec made by KELp_BuildFrameSeqFromFolder. Null is accepted. The spec a footage
// record hands out stays the host's: QX_ERR_PARAMETER, as for an unknown spec.
QX_API QXErr KEL_DisposeSeqSpec(KEL_SeqSpecH spec);
