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

#ifdef __cplusplus
}
#endif

#endif
