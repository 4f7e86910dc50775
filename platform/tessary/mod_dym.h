// Module D_YM: the host's importer of Drafton artwork footage. The host keeps each artwork as
// a recording of the graphics engine (a display-list port) with a record of facts about it.
#pragma once

#include "platform/broker/miv_types.h"
#include "platform/tessary/gp_suites.h"

// What the host keeps with an artwork footage. Bounds and layer count are stored big-endian, as
// the footage record of the file format holds them; bounds are 16.16 fixed (left, bottom, right,
// top in the artwork's own y-up units).
typedef struct D_YMp_ArtworkRecord {
  int32_t bounds[4];
  int32_t layer_count;
  uint8_t whole;       // non-zero: the footage is the whole artwork, never one of its layers
  int32_t changed;     // non-zero when the drawing changed since the last read
} D_YMp_ArtworkRecord;

// The record of an artwork footage; QX_ERR_STRUCT for other footage.
QX_API QXErr D_YMp_GetArtworkRecord(QXGP_FootageH footage, D_YMp_ArtworkRecord* record);
// The artwork's recording: a display-list port with one reference for the caller.
// QX_ERR_NOT_FOUND when the file is missing or cannot be read as artwork.
QX_API QXErr D_YMp_GetDisplayList(QXGP_FootageH footage, MIVContainerHandle* port);
// Which layer of a multi-layer artwork the footage stands for: -1 for the whole artwork, else
// the index among the artwork's layers (the layer selection of the footage).
QX_API QXErr D_YMp_GetLayerSelection(QXGP_FootageH footage, int32_t* selection);
// The visible index of the selected layer (what the layer comments of the recording count).
QX_API QXErr D_YMp_GetVisIndex(QXGP_FootageH footage, int32_t* index);
// Non-zero when the footage's file is missing; says nothing to the user.
QX_API uint8_t KEL_IsMissingSilent(QXGP_FootageH footage);
