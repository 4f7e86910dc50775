/* What the stand-in graphics engine offers its host (and tests) beyond the procs a plug-in asks
 * the broker for: making the paint servers and colour spaces that artwork files use, a
 * recording port, and the methods of a port as the engine itself calls them. Not part of the
 * broker's interface to plug-ins.
 *
 * Every function that makes an object writes it through out (one reference for the caller) and
 * returns an MIVErrorHandle, 0 for success; out is 0 on failure.
 */
#ifndef PELAGON_PLATFORM_BROKER_GRV_STAND_IN_H
#define PELAGON_PLATFORM_BROKER_GRV_STAND_IN_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The method the engine calls for (selector, proc name) on port: the topmost interface
 * registered on the container that has it, else the port class's own; 0 when neither has it.
 * Cast to the method's type (grv_procs.h, grv_port_procs.h). */
MIVProcPtr GRVStandInPortMethod(MIVContainerHandle port, const char* selector,
                                const char* procName);

/* A new display-list port that records what is drawn into it (the same port class as the
 * display-list port interface's NewPort, without a stream). */
MIVErrorHandle GRVStandInNewRecordingPort(MIVContainerHandle* out);
/* Number of operations recorded in a display-list port or display list; -1 for anything else. */
int32_t GRVStandInRecordedCount(MIVContainerHandle portOrList);

/* A separation colour space: one tint component t in 0..1 mapped linearly onto alternate, from
 * the alternate's paper colour (gray 1, RGB 1 1 1, CMYK 0 0 0 0) at t = 0 to fullTint (one value
 * per alternate component) at t = 1. The alternate must be gray, RGB or CMYK. */
MIVErrorHandle GRVStandInNewSeparationColorSpace(MIVContainerHandle* out, const char* colorant,
                                                 MIVContainerHandle alternate,
                                                 const float* fullTint);
/* A DeviceN colour space of count (1 to 8) tint components; each colorant i adds
 * t_i (fullTints[i] - paper) to the alternate's paper colour, clamped to 0..1. fullTints holds
 * count rows of the alternate's components. */
MIVErrorHandle GRVStandInNewDeviceNColorSpace(MIVContainerHandle* out, int32_t count,
                                              const char* const* colorants,
                                              MIVContainerHandle alternate,
                                              const float* fullTints);
/* An indexed colour space of entries (1 to 256) colours of base (gray, RGB or CMYK), one row of
 * base components per entry; its one component is the index (rounded, clamped to the table). */
MIVErrorHandle GRVStandInNewIndexedColorSpace(MIVContainerHandle* out, MIVContainerHandle base,
                                              int32_t entries, const float* table);

/* A colour profile of family (gray, RGB, CMYK or Lab), as the host's colour management would
 * hand one to the engine; NewCalColorSpace makes calibrated spaces from it. */
MIVErrorHandle GRVStandInNewColorProfile(MIVContainerHandle* out, int32_t family);
/* Keeps a colour table of entries (1 to 256) rows of components (1, 3 or 4) floats for indexed
 * spaces made by NewIndexedColorSpace, and returns the palette word that names it (never 0), or
 * 0 for a bad table. Tables stay for the life of the program (a host gives a few). */
uint32_t GRVStandInNewPalette(int32_t components, int32_t entries, const float* table);

/* Axial (x0, y0, x1, y1) and radial (x0, y0, r0, x1, y1, r1) shadings in the user space of the
 * fill that uses them: stopCount (2 to 64) colour stops, each an offset 0..1 (rising) followed by
 * the components of colorSpace (gray, RGB or CMYK); extend: the end colours continue beyond the
 * ends (1) or nothing is painted there (0). Paint types kGRVAxialShadingPaintServer and
 * kGRVRadialShadingPaintServer. */
MIVErrorHandle GRVStandInNewAxialShading(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                         const float* coords, int32_t stopCount,
                                         const float* stops, uint8_t extend);
MIVErrorHandle GRVStandInNewRadialShading(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                          const float* coords, int32_t stopCount,
                                          const float* stops, uint8_t extend);
/* A tiling pattern (paint type kGRVPatternPaintServer): the cell is what was recorded into
 * cellPort (a display-list port) up to now, repeated every xStep, yStep user units from the
 * origin of the fill's user space. */
MIVErrorHandle GRVStandInNewPattern(MIVContainerHandle* out, MIVContainerHandle cellPort,
                                    float xStep, float yStep);

/* Pixels of an image (the engine's own or the caller's memory) and its layout; 0 for anything
 * that is not an image. Layout by colour space and depth: gray 8 bits; RGB 24 (bytes R, G, B)
 * or 32 (bytes A, R, G, B when the colour space has alpha (option 0x1), else X, R, G, B);
 * CMYK 32 (C, M, Y, K). Alpha is straight (not premultiplied). */
void* GRVStandInImagePixels(MIVContainerHandle image, int32_t* width, int32_t* height,
                            int32_t* depth, uint32_t* rowBytes);

#ifdef __cplusplus
}
#endif

#endif
