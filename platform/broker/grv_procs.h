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
enum {
  kGRVCsGray = 0,
  kGRVCsRGB = 1,
  kGRVCsCMYK = 2,
  kGRVCsLab = 3,
  kGRVCsSeparation = 4,
  kGRVCsDeviceN = 5,
  kGRVCsIndexed = 6
};

/* Paint-server types answered by Paint GetType. */
enum {
  kGRVConstantPaintServer = 0,
  kGRVImagePaintServer = 1,
  kGRVMaskPaintServer = 2,
  kGRVPatternPaintServer = 3,
  kGRVFunctionShadingPaintServer = 4,
  kGRVAxialShadingPaintServer = 5,
  kGRVRadialShadingPaintServer = 6,
  kGRVMeshShadingPaintServer = 7,
  kGRVLatticeShadingPaintServer = 8,
  kGRVTransparencyGroupPaintServer = 9,
  kGRVCompositePaintServer = 10,
  kGRVImageListPaintServer = 11,
  kGRVDDRPaintServer = 12
};

/* GRVNewColorSpaceInterface NewBaseColorSpace "GRVNewColorSpaceBaseProcV5": (out, kind, mask of
 * five options 0x1 to 0x10). */
typedef MIVErrorHandle (*GRVNewColorSpaceBaseProc)(MIVContainerHandle* out, int32_t kind,
                                                   uint32_t mask);
/* NewCalColorSpace "GRVNewColorSpaceCalProcV5": (out, profile container, mask). The space has
 * the profile's colour family (gray, RGB, CMYK or Lab), keeps its own reference on the profile
 * and converts as that family; option 0x1 is its alpha channel as with a base space. A container
 * that is not a colour profile is an error. */
typedef MIVErrorHandle (*GRVNewColorSpaceCalProc)(MIVContainerHandle* out,
                                                  MIVContainerHandle profile, uint32_t mask);
/* NewUcrBgColorSpace "GRVNewColorSpaceUcrBgProcV3": (out, value, base, second, mask 0x4/0x8). */
typedef MIVErrorHandle (*GRVNewColorSpaceUcrBgProc)(MIVContainerHandle* out, uintptr_t value,
                                                    MIVContainerHandle base,
                                                    MIVContainerHandle second, uint32_t mask);
/* NewIndexedColorSpace "GRVNewColorSpaceIndexedProcV5": (out, base colour space, palette word B,
 * palette word A, bytes per entry hint (4, or 1 for a gray base), high flag bits). Word B is
 * the number of entries (1 to 256), word A a colour table the host gave the engine (the
 * stand-in's GRVStandInNewPalette) with one row of base components per entry; the base must be
 * gray, RGB or CMYK with as many components as the table's rows. The space keeps its own
 * reference on the base; its one component is the index. The hint and the flag bits are the
 * engine's and change nothing here. */
typedef MIVErrorHandle (*GRVNewColorSpaceIndexedProc)(MIVContainerHandle* out,
                                                      MIVContainerHandle base, uint32_t paletteB,
                                                      uint32_t paletteA, int32_t entryKind,
                                                      uint32_t high);
/* GRVNewImageInterface NewImage "GRVNewImageProcV6": (out, colour space, four bounds (top, left,
 * bottom, right), bits per pixel, shared buffer over the pixels or 0, row bytes, high flag bits,
 * pass-through word, 0, extra container, 0). The image takes its own references on the colour
 * space and the buffer, and works on the buffer's memory in place. */
typedef MIVErrorHandle (*GRVNewImageProc)(MIVContainerHandle* out, MIVContainerHandle colorSpace,
                                          const int32_t* bounds, int32_t depth,
                                          MIVSharedBufferHandle pixels, uint32_t rowBytes,
                                          uint32_t high, uint32_t passThrough, uintptr_t zero1,
                                          MIVContainerHandle extra, uintptr_t zero2);

/* GRVFlatSettingsInterface NewSettings "GRVFlatSettingsNewSettingsProc": (flags, five floats,
 * out) new flattening settings. SetUseComplexRegions "GRVFlatSettingsSetUseComplexRegionsProc":
 * (settings, use, threshold, clip). SetPlanarMapOptions
 * "GRVFlatSettingsSetPlanarMapOptionsProc": (settings, value). */
typedef MIVErrorHandle (*GRVFlatSettingsNewSettingsProc)(uint32_t flags, float f1, float f2,
                                                         float f3, float f4, float f5,
                                                         MIVContainerHandle* out);
typedef MIVErrorHandle (*GRVFlatSettingsSetUseComplexRegionsProc)(MIVContainerHandle settings,
                                                                  uint8_t use, int32_t threshold,
                                                                  uint8_t clip);
typedef MIVErrorHandle (*GRVFlatSettingsSetPlanarMapOptionsProc)(MIVContainerHandle settings,
                                                                 uint32_t value);

/* GRVNewPaintInterface NewConstantServer "GRVNewConstantServerProcV3": (out, colour space,
 * component values). The server takes its own reference on the colour space and copies as
 * many values as the space has components. */
typedef MIVErrorHandle (*GRVNewConstantServerProc)(MIVContainerHandle* out,
                                                   MIVContainerHandle colorSpace,
                                                   const float* values);
/* GRVColorSpaceInterface GetFamily "GRVColorSpaceGetFamilyProc": (colour space) the family
 * (kGRVCs...), -1 for a container that is not a colour space. NumComponents
 * "GRVColorSpaceNumComponentsProc" and NumColorComponents "GRVColorSpaceNumColorComponentsProc":
 * (colour space) component counts (with and without alpha), 0 for a non-colour space. */
typedef int32_t (*GRVColorSpaceGetFamilyProc)(MIVContainerHandle colorSpace);
typedef int32_t (*GRVColorSpaceNumComponentsProc)(MIVContainerHandle colorSpace);
/* ConvertOneColor "GRVColorSpaceConvertOneColorV3": (source, destination, source components,
 * destination components, options dictionary, 0, 0, 0). Gray, RGB and CMYK convert among
 * themselves (CMYK to RGB: r = (1 - c)(1 - k), g = (1 - m)(1 - k), b = (1 - y)(1 - k); gray to
 * RGB: r = g = b = gray; RGB to gray: 0.3 r + 0.59 g + 0.11 b; to CMYK with k = 1 - max(r, g,
 * b)); components are clamped to [0, 1]. Separation and DeviceN sources mix their inks over the
 * paper colour of their device space (grv_stand_in.h), indexed sources look their colour up;
 * both then convert as that space. Lab answers an error; the destination is untouched on error. */
typedef MIVErrorHandle (*GRVColorSpaceConvertOneColorProc)(
    MIVContainerHandle source, MIVContainerHandle destination, const float* sourceValues,
    float* destinationValues, MIVContainerHandle options, uintptr_t zero1, uintptr_t zero2,
    uintptr_t zero3);
/* GRVPaintInterface GetType "GRVPaintGetTypeProc": (paint) the paint-server type, -1 for a
 * container that is not a paint server. GetColorSpace "GRVPaintGetColorSpaceProcV2": (paint)
 * its colour space (no reference for the caller), 0 when it has none. GetConstantValues
 * "GRVPaintGetConstantValuesProc": (paint) the constant colour's components (its alpha after
 * them when the space has an alpha channel), valid while the paint lives; null for a
 * non-constant paint. */
typedef int32_t (*GRVPaintGetTypeProc)(MIVContainerHandle paint);
typedef MIVContainerHandle (*GRVPaintGetColorSpaceProc)(MIVContainerHandle paint);
typedef const float* (*GRVPaintGetConstantValuesProc)(MIVContainerHandle paint);

/* GRVNewDictionaryInterface NewDictionary "GRVNewDictionaryProc": (out). */
typedef MIVErrorHandle (*GRVNewDictionaryProc)(MIVContainerHandle* out);
/* GRVNewRasterPortInterface NewImagePort "GRVRasterPortNewImagePortV3Proc": returns the new
 * port and the error through its last argument. */
typedef MIVContainerHandle (*GRVRasterPortNewImagePortProc)(MIVContainerHandle image,
                                                            MIVErrorHandle* error);
/* Port method GetMIVError "GRVPortGetMIVErrorProc": the error the port holds (a reference for
 * the caller), 0 for none. */
typedef MIVErrorHandle (*GRVPortGetMIVErrorMethod)(MIVContainerHandle port);
/* Port method PortOptions "GRVPortOptionsProcV3": (port, mode, bits) the port's option bits
 * after the call; mode 0 queries, 2 sets bits, 3 clears bits. Bit 0x4000 is free for the
 * program's own use. */
typedef uint32_t (*GRVPortOptionsMethod)(MIVContainerHandle port, int32_t mode, uint32_t bits);
/* Port methods NewPath "GRVPortNewPathProc": (port) starts an empty path. Rect
 * "GRVPortRectProc": (port, x, y, width, height) appends a closed rectangle. Clip
 * "GRVPortClipProcV2": (port) intersects the clip with the path and ends the path.
 * SetColorServer "GRVPortSetColorServerProcV4": (port, paint server or 0, 0, 0); the port keeps
 * its own reference. */
typedef MIVErrorHandle (*GRVPortNewPathMethod)(MIVContainerHandle port);
typedef MIVErrorHandle (*GRVPortRectMethod)(MIVContainerHandle port, float a, float b, float c,
                                            float d);
typedef MIVErrorHandle (*GRVPortClipMethod)(MIVContainerHandle port);
typedef MIVErrorHandle (*GRVPortSetColorServerMethod)(MIVContainerHandle port,
                                                      MIVContainerHandle paint, uintptr_t zero1,
                                                      uintptr_t zero2);
/* GStatePort method GetStrokeParams "GRVGStatePortGetStrokeParamsProc": (port, seven 32-bit
 * outputs, one byte output); the first output is the line width as a float. */
typedef MIVErrorHandle (*GRVGStatePortGetStrokeParamsMethod)(MIVContainerHandle port,
                                                             float* lineWidth, int32_t* o2,
                                                             int32_t* o3, int32_t* o4,
                                                             int32_t* o5, int32_t* o6,
                                                             int32_t* o7, uint8_t* o8);
/* GStatePort method IteratePathSegs "GRVGStatePortIteratePathSegsProc": walks the current path
 * (device coordinates) in order, calling the callbacks with points of two floats (x, y) and
 * the client data; a callback returning false ends the walk. */
typedef uint8_t (*GRVPathMoveToProc)(const float* point, void* data);
typedef uint8_t (*GRVPathLineToProc)(const float* point, void* data);
typedef uint8_t (*GRVPathCurveToProc)(const float* c1, const float* c2, const float* end,
                                      void* data);
typedef uint8_t (*GRVPathClosePathProc)(void* data);
typedef MIVErrorHandle (*GRVGStatePortIteratePathSegsMethod)(MIVContainerHandle port,
                                                             GRVPathMoveToProc moveTo,
                                                             GRVPathLineToProc lineTo,
                                                             GRVPathCurveToProc curveTo,
                                                             GRVPathClosePathProc closePath,
                                                             void* data);
/* GStatePort method GetColorServer "GRVGStatePortGetColorServerProcV3": (port, out, 0, 0) the
 * current paint server (no reference for the caller). */
typedef MIVErrorHandle (*GRVGStatePortGetColorServerMethod)(MIVContainerHandle port,
                                                            MIVContainerHandle* out,
                                                            uintptr_t zero1, uintptr_t zero2);

/* GRVDisplayListPortInterface NewPort "GRVDisplayListPortNewPortProcV7": (stream, 0) the new
 * display-list port recording into the stream, returned itself (0 on failure).
 * GetDisplayList "GRVDisplayListPortGetDisplayListProc": (port, out) the recording (no
 * reference for the caller). */
typedef MIVContainerHandle (*GRVDisplayListPortNewPortProc)(MIVContainerHandle stream,
                                                            uintptr_t zero);
typedef MIVErrorHandle (*GRVDisplayListPortGetDisplayListProc)(MIVContainerHandle port,
                                                               MIVContainerHandle* out);
/* GRVFlatteningPortInterface NewFlatPort "GRVFlatteningPortNewPortProc": (settings, colour
 * space, four floats of the page bounds (left, top, right, bottom), out). ShowPageB
 * "GRVFlatteningPortShowPageBProcV2": (flattening port, destination port, progress object or 0)
 * flattens what was drawn into the port and draws the result into the destination (what was
 * drawn with alpha over nothing keeps it, a constant colour as an RGB colour with an alpha
 * channel; where it may cover earlier paint its colours come out over white), calling the
 * progress object's Update with rising fractions up to 1. When Update answers stop, drawing
 * ends there and ShowPageB returns 0: the caller knows from its progress object. */
typedef MIVErrorHandle (*GRVFlatteningPortNewPortProc)(MIVContainerHandle settings,
                                                       MIVContainerHandle colorSpace,
                                                       const float* bounds,
                                                       MIVContainerHandle* out);
typedef MIVErrorHandle (*GRVFlatteningPortShowPageBProc)(MIVContainerHandle port,
                                                         MIVContainerHandle destination,
                                                         MIVProgressHandle progress);
/* IsFlatteningPort "GRVFlatteningPortIsFlatteningPortProc": (port) 1 for a flattening port, 0
 * for any other container. GetCompositeColorSpace "GRVFlatteningPortGetCompositeColorSpaceProc"
 * and GetSettings "GRVFlatteningPortGetSettingsProc": (flattening port, out) the colour space and
 * the settings the port was made with; *out is the port's own container (no reference for the
 * caller), 0 on error. */
typedef int32_t (*GRVFlatteningPortIsFlatteningPortProc)(MIVContainerHandle port);
typedef MIVErrorHandle (*GRVFlatteningPortGetCompositeColorSpaceProc)(MIVContainerHandle port,
                                                                      MIVContainerHandle* out);
typedef MIVErrorHandle (*GRVFlatteningPortGetSettingsProc)(MIVContainerHandle port,
                                                           MIVContainerHandle* out);

/* GRVDisplayListPortInterface PlayDisplayList "GRVDisplayListPortPlayDisplayListProcV3":
 * (display-list port, target port, 0, callback). */
typedef MIVErrorHandle (*GRVDisplayListPortPlayProc)(MIVContainerHandle port,
                                                     MIVContainerHandle target, uintptr_t zero,
                                                     MIVProcPtr callback);
/* GRVDisplayListInterface PlayDisplayList "GRVDisplayListPlayDisplayListProc": (display list,
 * target port, 0, callback), the same playback from a display list. The callback has the type
 * GRVDisplayListCommentProc (grv_port_procs.h). */
typedef MIVErrorHandle (*GRVDisplayListPlayProc)(MIVContainerHandle list,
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

/* The drawing methods of every port. */
#include "platform/broker/grv_port_procs.h"

#endif
