// Module KEL, output: writing rendered frames to files through a file-format module. A plug-in
// describes the output (KEL_OutputSpecDesc), gets or sets the module's options, names the file
// and outputs frames. This host's JPEG module (file type 'JPEG') writes baseline JFIF files with
// an application segment and a comment.
#pragma once

#include "platform/tessary/mod_kel.h"
#include "platform/tessary/mod_orb_render.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_stor.h"

typedef struct KEL_OutputSpecOpaque* KEL_OutputSpecH;

// The output description, fields in the order of the host's block. Only file_type, creator,
// module and depth mean something to this host; the others are checked to hold the values
// plug-ins pass (0 and 1 words as named).
typedef struct KEL_OutputSpecDesc {
  uint32_t file_type;      // of the files written; the module decides what it writes
  uint32_t creator;
  int32_t zero0, zero1, zero2;
  uint8_t zero_byte;
  KEL_ModuleSig module;    // from KEL_GetSigFromType
  int32_t module_info;     // from KEL_GetModuleInfo
  int32_t one0, one1;
  int32_t zero3, zero4;
  int32_t flags;           // 0x001E0000
  int16_t depth;           // 24: colour without alpha
  int32_t one2;
  uint8_t one_byte;
  int32_t zero5, one3, zero6;
} KEL_OutputSpecDesc;

// *info: what the module says of itself (this host: its file type).
QX_API QXErr KEL_GetModuleInfo(KEL_ModuleSig module, int32_t* info);
// A module that is not installed: QX_ERR_NOT_FOUND; a depth other than 24: QX_ERR_UNSUPPORTED.
QX_API QXErr KEL_NewOutputSpec(const KEL_OutputSpecDesc* desc, KEL_OutputSpecH* spec);
QX_API QXErr KEL_DisposeOutputSpec(KEL_OutputSpecH spec);  // null is accepted
// A new host handle with the spec's module options (the JPEG module's 42-byte block: "JPEG" at
// bytes 0-3 and 22-25, quality 0..10 big-endian at bytes 36-37).
QX_API QXErr KEL_GetOutputOptions(KEL_OutputSpecH spec, Q_Handle* options);
// The spec takes a copy of options (a block of the module's size, else QX_ERR_STRUCT).
QX_API QXErr KEL_SetOutputOptions(KEL_OutputSpecH spec, Q_Handle options);
QX_API QXErr KEL_DisposeOutputOptions(Q_Handle options);
// The file the next frame goes to; the spec keeps its path, not the spec.
QX_API QXErr KEL_SetOutputFile(KEL_OutputSpecH spec, STOR_FileSpecH file);
// Writes the checked-out frame to the spec's file (replacing what it held). item: the options'
// item (checked against the frame's). The three trailing words: 0. A failed write removes the
// file's partial contents and gives QX_ERR_FILE.
QX_API QXErr KEL_OutputFrame(KEL_OutputSpecH spec, QXGP_ItemH item, ORB_FrameH frame, int32_t zero0, int32_t zero1,
                             int32_t zero2);
