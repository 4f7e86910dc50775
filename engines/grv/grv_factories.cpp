/*
 * Wraps the engine's factory procs as plain functions that return a new container. Each one first
 * calls its Ensure function, which stores the interface table in a global, and only then reads the
 * proc's slot from that global, so the order matters. Null therefore means that the interface is
 * missing or that the proc reported no error but made nothing, while a reported error arrives as
 * an exception.
 */
#include "engines/grv/grv_factories.h"

#include "engines/core/miv_error.h"
#include "engines/grv/grv_interfaces.h"

namespace {

// Supplies the out slot for procs that return an error handle and write the object through their
// first argument. On an error the slot's content is dropped and the exception leaves instead.
template <typename Call>
MIVContainerHandle Make(Call&& call) {
  MIVContainerHandle out = nullptr;
  if (MIVErrorHandle error = call(&out)) ThrowMIVErrorHandle(error);
  return out;
}

}  // namespace

// Each option has a bit of its own, so they combine freely: b1 and b2 alone give 0x1 | 0x2 = 0x3,
// and b1 with b4 gives 0x9.
uint32_t GRVColorSpaceMask(bool b1, bool b2, bool b3, bool b4, bool b5) {
  return (b1 ? 0x1u : 0u) | (b2 ? 0x2u : 0u) | (b3 ? 0x4u : 0u) | (b4 ? 0x8u : 0u) |
         (b5 ? 0x10u : 0u);
}

MIVContainerHandle GRVNewColorSpaceBase(int32_t kind, bool b1, bool b2, bool b3, bool b4,
                                        bool b5) {
  if (!EnsureGRVNewColorSpaceInterface()) return nullptr;
  auto p = MIVProcAs<GRVNewColorSpaceBaseProc>(
      gGRVNewColorSpaceInterface[GRVNewColorSpaceInterfaceSel::NewBaseColorSpace]);
  return Make([&](MIVContainerHandle* out) {
    return p(out, kind, GRVColorSpaceMask(b1, b2, b3, b4, b5));
  });
}

MIVContainerHandle GRVNewColorSpaceCal(MIVContainerHandle profile, bool b1, bool b2, bool b3,
                                       bool b4, bool b5) {
  if (!EnsureGRVNewColorSpaceInterface()) return nullptr;
  auto p = MIVProcAs<GRVNewColorSpaceCalProc>(
      gGRVNewColorSpaceInterface[GRVNewColorSpaceInterfaceSel::NewCalColorSpace]);
  return Make([&](MIVContainerHandle* out) {
    return p(out, profile, GRVColorSpaceMask(b1, b2, b3, b4, b5));
  });
}

// Takes no option mask: high reaches the proc as it is, in a separate argument, and the palette
// words are passed on without being looked at.
MIVContainerHandle GRVNewColorSpaceIndexed(MIVContainerHandle base, uint32_t paletteB,
                                           uint32_t paletteA, int32_t entryKind, uint32_t high) {
  if (!EnsureGRVNewColorSpaceInterface()) return nullptr;
  auto p = MIVProcAs<GRVNewColorSpaceIndexedProc>(
      gGRVNewColorSpaceInterface[GRVNewColorSpaceInterfaceSel::NewIndexedColorSpace]);
  return Make([&](MIVContainerHandle* out) {
    return p(out, base, paletteB, paletteA, entryKind, high);
  });
}

MIVContainerHandle GRVNewColorSpaceUcrBg(uintptr_t value, MIVContainerHandle base,
                                         MIVContainerHandle second, bool b1, bool b2) {
  if (!EnsureGRVNewColorSpaceInterface()) return nullptr;
  auto p = MIVProcAs<GRVNewColorSpaceUcrBgProc>(
      gGRVNewColorSpaceInterface[GRVNewColorSpaceInterfaceSel::NewUcrBgColorSpace]);
  // These two options sit at other bits than in GRVColorSpaceMask: both set give 0xC here, where
  // b1 and b2 there give 0x3. The helper cannot be used in its place.
  uint32_t mask = (b1 ? 0x4u : 0u) | (b2 ? 0x8u : 0u);
  return Make([&](MIVContainerHandle* out) { return p(out, value, base, second, mask); });
}

MIVContainerHandle GRVNewConstantServer(MIVContainerHandle colorSpace, const float* values) {
  if (!EnsureGRVNewPaintInterface()) return nullptr;
  auto p = MIVProcAs<GRVNewConstantServerProc>(
      gGRVNewPaintInterface[GRVNewPaintInterfaceSel::NewConstantServer]);
  return Make([&](MIVContainerHandle* out) { return p(out, colorSpace, values); });
}

MIVContainerHandle GRVNewDictionary() {
  if (!EnsureGRVNewDictionaryInterface()) return nullptr;
  auto p = MIVProcAs<GRVNewDictionaryProc>(
      gGRVNewDictionaryInterface[GRVNewDictionaryInterfaceSel::NewDictionary]);
  return Make([&](MIVContainerHandle* out) { return p(out); });
}

MIVContainerHandle GRVRasterPortNewImagePort(MIVContainerHandle image) {
  if (!EnsureGRVNewRasterPortInterface()) return nullptr;
  auto p = MIVProcAs<GRVRasterPortNewImagePortProc>(
      gGRVNewRasterPortInterface[GRVNewRasterPortInterfaceSel::NewImagePort]);
  // This proc returns the port and reports its error through the last argument, the reverse of
  // what Make expects. The error starts as null so that the test below also holds when the proc
  // leaves it untouched.
  MIVErrorHandle error = nullptr;
  MIVContainerHandle port = p(image, &error);
  if (error != nullptr) ThrowMIVErrorHandle(error);
  return port;
}
