// Module D_YMp: the host's Drafton artwork footage. The host reads an artwork footage file
// (docs/project-format.md, "Artwork files") into a display list of the graphics engine on first
// use and keeps it with the footage until the project is closed; plug-ins borrow it.
#pragma once

#include "platform/broker/miv_types.h"
#include "platform/tessary/qx_types.h"

// The host's record of an artwork footage item. Multi-byte numbers are big-endian, as the host
// keeps them.
typedef struct D_YMp_FootageRecord {
  // The artwork's display-list port (graphics engine), kept by the host: a plug-in that holds it
  // beyond the call takes its own reference. 0 when the footage is missing or unreadable.
  MIVContainerHandle display_list;
  int32_t bounds[4];     // left, top, right, bottom in 16.16 fixed: 0, 0, width, height
  uint32_t layer_count;  // the artwork's layers (the item's "layers")
  uint8_t flags;         // non-zero: the footage is drawn whole, whatever layer it stands for
} D_YMp_FootageRecord;

// The record of footage (from GetMainFootageFromItem). QX_ERR_STRUCT for footage that is not
// artwork, QX_ERR_PARAMETER for a null argument or unknown footage. Imports the file on first use;
// a file that cannot be read leaves display_list 0 (see D_YMp_IsMissing) and is no error here.
QX_API QXErr D_YMp_GetFootageRecord(QXGP_FootageH footage, D_YMp_FootageRecord* record);
// *missing = 1 when the footage's file is absent or cannot be read as artwork (the reason goes to
// the host's message log once); 0 when its display list exists.
QX_API QXErr D_YMp_IsMissing(QXGP_FootageH footage, uint8_t* missing);
// The visible layer index the footage stands for (the item's "layer"), -1 for the whole artwork.
QX_API QXErr D_YMp_GetVisIndex(QXGP_FootageH footage, int32_t* index);
// Reads the file again when its display list was given up; nothing when it is held.
QX_API QXErr D_YMp_ReloadPurged(QXGP_FootageH footage);
