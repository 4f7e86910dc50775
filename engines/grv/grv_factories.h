// Factory wrappers of the graphics engine that the program calls. Each returns 0 without
// calling anything when its interface cannot be loaded, throws the proc's error, and returns
// the new object, which the caller adopts.
#pragma once

#include <cstdint>

#include "platform/broker/grv_procs.h"

// Option flags packed into the proc's mask: b1 0x1, b2 0x2, b3 0x4, b4 0x8, b5 0x10.
uint32_t GRVColorSpaceMask(bool b1, bool b2, bool b3, bool b4, bool b5);

MIVContainerHandle GRVNewColorSpaceBase(int32_t kind, bool b1, bool b2, bool b3, bool b4, bool b5);
MIVContainerHandle GRVNewColorSpaceCal(MIVContainerHandle profile, bool b1, bool b2, bool b3,
                                       bool b4, bool b5);
// An indexed space over base: the palette words and the entry hint (4, or 1 for a gray base) as
// the image record gives them, with the record's high flag bits.
MIVContainerHandle GRVNewColorSpaceIndexed(MIVContainerHandle base, uint32_t paletteB,
                                           uint32_t paletteA, int32_t entryKind, uint32_t high);
// b1 0x4, b2 0x8.
MIVContainerHandle GRVNewColorSpaceUcrBg(uintptr_t value, MIVContainerHandle base,
                                         MIVContainerHandle second, bool b1, bool b2);
MIVContainerHandle GRVNewConstantServer(MIVContainerHandle colorSpace, const float* values);
MIVContainerHandle GRVNewDictionary();
// Takes the proc's result as the new port; the error comes through the last argument.
MIVContainerHandle GRVRasterPortNewImagePort(MIVContainerHandle image);
