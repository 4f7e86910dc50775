/* Text objects of the font engine drawn by the graphics engine's raster ports.
 *
 * Port method ShowNoList "GRVPortShowNoListProcV5" (slot 56 of the port methods): (port, a text
 * object of the font engine (class "TLTextClass"), paint mode). A raster port draws the glyph
 * outlines of the text (as TLTextGetOutlines gives them) through the port's current matrix into
 * its image: mode 1 fills them (nonzero rule) with the colour of the current colour server,
 * mode 2 strokes them with the current line width (round joins, butt caps; width 0 draws
 * nothing). Edges are anti-aliased. Other modes: error "GRV" ID 3.
 *
 * Pixels: 32 bits per pixel, the bytes alpha, red, green, blue, with straight (not premultiplied)
 * alpha, as the engine's 32-bit RGB images hold them; painting composites "over" what the image
 * holds, within the port's clip, with the current alpha.
 */
#ifndef PELAGON_PLATFORM_BROKER_GRV_TEXT_PROCS_H
#define PELAGON_PLATFORM_BROKER_GRV_TEXT_PROCS_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kGRVTextFill = 1, kGRVTextStroke = 2 };

typedef MIVErrorHandle (*GRVPortShowTextMethod)(MIVContainerHandle port, MIVContainerHandle text,
                                                int32_t mode);

/* What a raster port does for ShowNoList, on plain pixels: width x height pixels at pixels, row
 * to row rowBytes apart; matrix (six floats, the text's space to pixels, 0 for the identity),
 * mode as above, lineWidth in pixels, rgba four components 0..1 (colour not premultiplied).
 * Error "GRV" ID 3 for a bad argument or an object that is not a text. A stand-in entry point
 * for tests, not part of the engine's interface to plug-ins. */
MIVErrorHandle GRVStandInPaintText(void* pixels, int32_t rowBytes, int32_t width, int32_t height,
                                   MIVContainerHandle text, const float* matrix, int32_t mode,
                                   float lineWidth, const float* rgba);

#ifdef __cplusplus
}
#endif

#endif
