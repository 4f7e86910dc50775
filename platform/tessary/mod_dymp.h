// Module D_YMp: the host's Drafton artwork footage. The host reads an artwork file
// (docs/project-format.md, "Artwork files") into a display list of the graphics engine on first
// use and keeps it until the project is closed; plug-ins borrow it. Artwork footage names one
// file or a still sequence of them (one file per frame, mod_kel_sequence.h).
//
// A display list holds its artwork as the engine keeps artwork: in page units, x to the right and
// y upward from the bottom left corner of the page, which is as wide and high as the footage
// item. The file's own units are the item's pixels, y downward from the top left corner, so the
// file's (x, y) is the page's (x, height - y); the host's render of the footage draws the file in
// its pixels, which is the page turned upright.
#pragma once

#include "platform/broker/miv_types.h"
#include "platform/tessary/mod_kel_sequence.h"
#include "platform/tessary/qx_types.h"

// The host's record of an artwork footage item. Multi-byte numbers are big-endian, as the host
// keeps them.
typedef struct D_YMp_FootageRecord {
  // The footage's own file spec (one file or a still sequence), kept by the host until the
  // project is closed; never given back with KEL_DisposeSeqSpec.
  KEL_SeqSpecH spec;
  // One file: its artwork's display-list port (graphics engine), kept by the host: a plug-in that
  // holds it beyond the call takes its own reference; 0 when the file is missing or unreadable.
  // A still sequence: 0 (each frame's file has its own, D_YMp_GetDisplayList).
  MIVContainerHandle display_list;
  int32_t bounds[4];     // the page: left, bottom, right, top in 16.16 fixed: 0, 0, width, height
  uint32_t layer_count;  // the artwork's layers (the item's "layers")
  uint8_t flags;         // non-zero: the footage is drawn whole, whatever layer it stands for
  // The change indicator: 1 when the last frame spec built of the still sequence
  // (KELp_BuildFrameSeqFromFolder) names another file than the one before, so the footage shows
  // other artwork than it did; 0 otherwise, and always for footage of one file.
  uint8_t changed;
} D_YMp_FootageRecord;

// The record of footage (from GetMainFootageFromItem). QX_ERR_STRUCT for footage that is not
// artwork, QX_ERR_PARAMETER for a null argument or unknown footage. Footage of one file imports
// it on first use; a file that cannot be read leaves display_list 0 (see D_YMp_IsMissing) and is
// no error here.
QX_API QXErr D_YMp_GetFootageRecord(QXGP_FootageH footage, D_YMp_FootageRecord* record);
// *missing = 1 when the footage's file is absent or cannot be read as artwork (the reason goes to
// the host's message log once), 0 when its display list exists; a still sequence is missing when
// none of its files is there (KEL_IsMissingSilent of its spec).
QX_API QXErr D_YMp_IsMissing(QXGP_FootageH footage, uint8_t* missing);
// The visible layer index the footage stands for (the item's "layer"), -1 for the whole artwork.
QX_API QXErr D_YMp_GetVisIndex(QXGP_FootageH footage, int32_t* index);
// Reads the spec's artwork file when its display list was given up or never read; nothing when it
// is held. A file that cannot be read is no error here: its reason goes to the host's message log
// once and D_YMp_GetDisplayList answers 0. A still-sequence spec (no file of its own):
// QX_ERR_STRUCT; a null or unknown spec: QX_ERR_PARAMETER.
QX_API QXErr D_YMp_ReloadPurged(KEL_SeqSpecH spec);
// *list: the display-list port of the spec's artwork file, read on first use, borrowed as the
// record's; 0 when the file is missing or unreadable. Errors as D_YMp_ReloadPurged; a null out:
// QX_ERR_PARAMETER.
QX_API QXErr D_YMp_GetDisplayList(KEL_SeqSpecH spec, MIVContainerHandle* list);
