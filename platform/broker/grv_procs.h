/* Procs of the graphics engine GRV that the engine client wraps. Engine objects (ports, colour
 * spaces, paints, images, display lists, dictionaries) are broker containers; every proc
 * returns an MIVErrorHandle (0 success) unless said otherwise.
 */
#ifndef PELAGON_PLATFORM_BROKER_GRV_PROCS_H
#define PELAGON_PLATFORM_BROKER_GRV_PROCS_H

#include "platform/broker/miv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Colour-space kinds given to NewBaseColorSpace. */
enum { kGRVCsGray = 0, kGRVCsRGB = 1, kGRVCsCMYK = 2, kGRVCsLab = 3 };

/* GRVNewColorSpaceInterface NewBaseColorSpace "GRVNewColorSpaceBaseProcV5": (out, kind, mask of
 * five options 0x1 to 0x10). */
typedef MIVErrorHandle (*GRVNewColorSpaceBaseProc)(MIVContainerHandle* out, int32_t kind,
                                                   uint32_t mask);
/* NewCalColorSpace "GRVNewColorSpaceCalProcV5": (out, profile container, mask). */
typedef MIVErrorHandle (*GRVNewColorSpaceCalProc)(MIVContainerHandle* out,
                                                  MIVContainerHandle profile, uint32_t mask);
/* NewUcrBgColorSpace "GRVNewColorSpaceUcrBgProcV3": (out, value, base, second, mask 0x4/0x8). */
typedef MIVErrorHandle (*GRVNewColorSpaceUcrBgProc)(MIVContainerHandle* out, uintptr_t value,
                                                    MIVContainerHandle base,
                                                    MIVContainerHandle second, uint32_t mask);
/* GRVNewPaintInterface NewConstantServer "GRVNewConstantServerProcV3": (out, colour space,
 * component values). */
typedef MIVErrorHandle (*GRVNewConstantServerProc)(MIVContainerHandle* out,
                                                   MIVContainerHandle colorSpace,
                                                   const float* values);
/* GRVNewDictionaryInterface NewDictionary "GRVNewDictionaryProc": (out). */
typedef MIVErrorHandle (*GRVNewDictionaryProc)(MIVContainerHandle* out);
/* GRVNewRasterPortInterface NewImagePort "GRVRasterPortNewImagePortV3Proc": returns the new
 * port and the error through its last argument. */
typedef MIVContainerHandle (*GRVRasterPortNewImagePortProc)(MIVContainerHandle image,
                                                            MIVErrorHandle* error);
/* Port method GetMIVError "GRVPortGetMIVErrorProc": the error the port holds (a reference for
 * the caller), 0 for none. */
typedef MIVErrorHandle (*GRVPortGetMIVErrorMethod)(MIVContainerHandle port);
/* GRVDisplayListPortInterface PlayDisplayList "GRVDisplayListPortPlayDisplayListProcV3":
 * (display-list port, target port, 0, callback). */
typedef MIVErrorHandle (*GRVDisplayListPortPlayProc)(MIVContainerHandle port,
                                                     MIVContainerHandle target, uintptr_t zero,
                                                     MIVProcPtr callback);


/* GRVSharedBezierPathInterface: a path the font engine fills and the client reads in place.
 * NewPath "GRVNewSharedBezierPathProc": (capacity in points, flags) -> a new empty path (one
 * reference for the caller), 0 when out of memory.
 * The path's state is ten words inside the path; GetState "GRVSharedBezierPathGetStateProc"
 * hands out their addresses, in this order: point-array begin (floats, x then y), op-code
 * array begin (int32: 0 move, 1 line, 2 cubic (three codes, one per point), 3 close (one
 * point, the contour's start)), point-array end, op-code array end, point capacity, contour
 * table begin (8 bytes per contour: {first op index, first point index} as int32), contour
 * table end, op capacity, contour capacity, glyph count. The words change as the path grows;
 * read them through the addresses. */
typedef MIVContainerHandle (*GRVNewSharedBezierPathProc)(uint32_t capacity, uintptr_t flags);
typedef void (*GRVSharedBezierPathGetStateProc)(MIVContainerHandle path, void** pointBegin,
                                                void** opBegin, void** pointEnd, void** opEnd,
                                                void** pointCapacity, void** contourBegin,
                                                void** contourEnd, void** opCapacity,
                                                void** contourCapacity, void** glyphCount);

#ifdef __cplusplus
}
#endif

#endif
