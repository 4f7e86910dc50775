/* Drawing methods of the graphics engine's ports, as the engine calls them.
 *
 * Every port class of the engine (graphics-state, display-list, raster and flattening ports)
 * answers all of these. A program that registers an interface of its own on a port (container
 * RegisterInterface) replaces any of them; the engine then reaches the program's proc in every
 * call it makes to that port, playback of display lists included.
 *
 * Results: every method below returns an MIVErrorHandle, and the engine reads it. A program's
 * proc must therefore return a defined value in every case: 0 when it succeeded, else an error
 * handle made by the broker (one reference handed over). During playback a non-zero result ends
 * the playback, which answers that error; a result that is no live error handle ends it with
 * the engine's own error "a port proc answered an invalid error handle".
 *
 * Coordinates: user space, mapped to device space by the current matrix (a, b, c, d, e, f):
 * x' = a x + c y + e, y' = b x + d y + f. Colours come from the current colour server (a paint
 * server container).
 */
#ifndef PELAGON_PLATFORM_BROKER_GRV_PORT_PROCS_H
#define PELAGON_PLATFORM_BROKER_GRV_PORT_PROCS_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Path building. NewPath "GRVPortNewPathProc" empties the current path. MoveTo
 * "GRVPortMoveToProc" starts a subpath; RMoveTo "GRVPortRMoveToProc" by a user-space offset from
 * the current point; LineTo "GRVPortLineToProc"; CurveTo "GRVPortCurveToProc" a cubic (two
 * controls, end); CurveToV "GRVPortCurveToVProc" a cubic whose first control is the current point
 * (second control, end); ClosePath "GRVPortClosePathProc" closes the subpath. Rect
 * "GRVPortRectProc" (x, y, width, height) appends a closed rectangle (declared in grv_procs.h). */
typedef MIVErrorHandle (*GRVPortPointMethod)(MIVContainerHandle port, float x, float y);
typedef MIVErrorHandle (*GRVPortCurveToMethod)(MIVContainerHandle port, float x1, float y1,
                                               float x2, float y2, float x3, float y3);
typedef MIVErrorHandle (*GRVPortCurveToVMethod)(MIVContainerHandle port, float x2, float y2,
                                                float x3, float y3);
/* Methods of the port alone: NewPath, ClosePath, Clip "GRVPortClipProcV2" (nonzero rule) and
 * EOClip "GRVPortEOClipProcV2" (even-odd rule) intersect the clip with the current path and end
 * it; RemoveAlphaServer "GRVPortRemoveAlphaServerProc"; EndTransparencyGroup
 * "GRVPortEndTransparencyGroupProcV2"; GSave "GRVPortGSaveProc" and GRestore
 * "GRVPortGRestoreProc" (an error when no state was saved inside the current group); Fill
 * "GRVPortFillProcV2" (nonzero rule), EOFill "GRVPortEOFillProcV2" (even-odd rule) and Stroke
 * "GRVPortStrokeProcV2" paint the current path and end it. */
typedef MIVErrorHandle (*GRVPortMethod)(MIVContainerHandle port);

/* SetAlpha "GRVPortSetAlphaProc": (port, alpha 0..1, shape flag); the shape flag 1 makes the
 * alpha a shape (coverage) alpha, which this engine paints like a constant alpha. Alpha 1 with
 * flag 0 is the opaque default. */
typedef MIVErrorHandle (*GRVPortSetAlphaMethod)(MIVContainerHandle port, float alpha,
                                                int32_t shape);
/* SetAlphaServer "GRVPortSetAlphaServerProcV4": (port, paint server used as a soft mask, 0, 0);
 * the same form as SetColorServer "GRVPortSetColorServerProcV4" (grv_procs.h). */
typedef MIVErrorHandle (*GRVPortSetServerMethod)(MIVContainerHandle port,
                                                 MIVContainerHandle paint, uintptr_t zero1,
                                                 uintptr_t zero2);
/* StartTransparencyGroup "GRVPortStartTransparencyGroupProcV2": (port, isolated, knockout). The
 * group is composited with the alpha and blending mode current at its start; inside it alpha
 * starts again at 1 and blending at normal. Ends with EndTransparencyGroup. */
typedef MIVErrorHandle (*GRVPortStartGroupMethod)(MIVContainerHandle port, uint8_t isolated,
                                                  uint8_t knockout);
/* SetOverPrint "GRVPortSetOverPrintProc" (0 or 1); SetStrokeAdjust
 * "GRVPortSetStrokeAdjustProc" (0 or 1). */
typedef MIVErrorHandle (*GRVPortFlagMethod)(MIVContainerHandle port, uint8_t on);
/* SetBlendingMode "GRVPortSetBlendingModeProc": one of kGRVBlend...; SetLineCap
 * "GRVPortSetLineCapProc" (0 butt, 1 round, 2 square); SetLineJoin "GRVPortSetLineJoinProc"
 * (0 miter, 1 round, 2 bevel). */
typedef MIVErrorHandle (*GRVPortIntMethod)(MIVContainerHandle port, int32_t value);
/* Translate "GRVPortTranslateProc" (tx, ty) and Scale "GRVPortScaleProc" (sx, sy) use
 * GRVPortPointMethod; Rotate "GRVPortRotateProc" (degrees, counter-clockwise for y up),
 * SetLineWidth "GRVPortSetLineWidthProc" and SetMiterLimit "GRVPortSetMiterLimitProc" take one
 * float. Concat "GRVPortConcatProc" (six floats) is declared in grv_procs.h. */
typedef MIVErrorHandle (*GRVPortFloatMethod)(MIVContainerHandle port, float value);
typedef MIVErrorHandle (*GRVPortConcatMethod)(MIVContainerHandle port, const float* matrix);
/* SetLineDash "GRVPortSetLineDashProc": (port, dash lengths, number of lengths, phase). A count
 * of 0 makes lines solid; the engine copies the lengths. */
typedef MIVErrorHandle (*GRVPortSetLineDashMethod)(MIVContainerHandle port,
                                                   const float* lengths, int32_t count,
                                                   float phase);
/* Image "GRVPortImageProcV2": (port, image container) paints the image into the user-space unit
 * square (0, 0)-(1, 1), its first row at y = 0. ShadingFill "GRVPortShadingFillProcV2": (port,
 * shading paint server) paints the shading over the whole clip. */
typedef MIVErrorHandle (*GRVPortObjectMethod)(MIVContainerHandle port, MIVContainerHandle object);
/* Show "GRVPortShowProcV5": (port, UTF-8 text, its length in bytes, x, y of the baseline start,
 * font size in user units, font family or null). Fills the glyphs with the colour server.
 * Raster ports of this engine do not draw glyphs. */
typedef MIVErrorHandle (*GRVPortShowMethod)(MIVContainerHandle port, const char* text,
                                            int32_t length, float x, float y, float size,
                                            const char* family);
/* FillPath "GRVPortFillPathProc" and StrokePath "GRVPortStrokePathProc": (port, shared bezier
 * path container) paint a ready-made path without touching the current one. The engine's own
 * playback never calls them; its ports answer "not available in this engine". */

/* GStatePort methods beside those in grv_procs.h. GetMatrix "GRVGStatePortGetMatrixProc": six
 * floats of the current matrix. GetAlpha "GRVGStatePortGetAlphaProc": the current alpha.
 * GetBlendingMode "GRVGStatePortGetBlendingModeProc": the current mode. */
typedef MIVErrorHandle (*GRVGStatePortGetMatrixMethod)(MIVContainerHandle port, float* matrix);
typedef MIVErrorHandle (*GRVGStatePortGetAlphaMethod)(MIVContainerHandle port, float* alpha);
typedef MIVErrorHandle (*GRVGStatePortGetBlendingModeMethod)(MIVContainerHandle port,
                                                             int32_t* mode);
/* AddComment, GStatePort "GRVGStatePortAddCommentProc" and display-list port interface
 * "GRVDisplayListPortAddCommentProc": (port, NUL-terminated text). A display-list port records
 * it; playback hands it to the comment callback; other ports ignore it. */
typedef MIVErrorHandle (*GRVPortAddCommentMethod)(MIVContainerHandle port, const char* text);

/* The comment callback of PlayDisplayList (passed as an MIVProcPtr): (target port, comment
 * text). Called once per recorded comment, in recording order, before playback goes on; its
 * result is not read. */
typedef void (*GRVDisplayListCommentProc)(MIVContainerHandle target, const char* comment);

/* Blending modes. */
enum {
  kGRVBlendNormal = 0,
  kGRVBlendMultiply = 1,
  kGRVBlendScreen = 2,
  kGRVBlendOverlay = 3,
  kGRVBlendDarken = 4,
  kGRVBlendLighten = 5,
  kGRVBlendDifference = 6
};

#ifdef __cplusplus
}
#endif

#endif
