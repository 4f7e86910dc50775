/*
 * Turns an image record into an engine image. The record's flags are split into colour kind, alpha
 * and high bits, a colour space is built from them or from the profile, the pixel memory is
 * wrapped in a shared buffer, and all of it goes to the engine's NewImage. The space and the
 * buffer sit in local holders that give up their references on return and on a throw alike, so
 * only the image handle passes to the caller.
 */
#include "engines/grv/grv_image.h"

#include <optional>

#include "engines/core/miv_error.h"
#include "engines/core/shared_buffer.h"
#include "engines/generated/core_tables.h"
#include "engines/grv/grv_clients.h"
#include "engines/grv/grv_interfaces.h"

namespace {

using MIV_T_NMT::CGRVColorSpace;

// One reference on a shared buffer, released when the scope ends.
class BufferReference {
 public:
  explicit BufferReference(void* memory) {
    MIVSharedBufferHandle created = MIVNewSharedBuffer(0, memory, nullptr, 0);
    MIVTableRef table = EnsureMIVSharedBuffInterface();
    auto addRef = MIVProcAs<MIVSharedBuffAddRefProc>(table[MIVSharedBuffInterfaceSel::AddRef]);
    release_ = MIVProcAs<MIVSharedBuffReleaseProc>(table[MIVSharedBuffInterfaceSel::Release]);
    // A reference is added before the creating one is released, so the count does not reach zero
    // in between.
    handle_ = addRef(created);
    release_(created);
  }
  ~BufferReference() {
    if (release_) release_(handle_);
  }
  // A copy would release the same single reference a second time.
  BufferReference(const BufferReference&) = delete;
  BufferReference& operator=(const BufferReference&) = delete;
  MIVSharedBufferHandle Handle() const { return handle_; }

 private:
  MIVSharedBufferHandle handle_ = nullptr;
  MIVSharedBuffReleaseProc release_ = nullptr;
};

// A profile takes precedence over kind, which then matters only for the palette's entry hint. The
// parameter high goes in and out: an indexed space consumes it and leaves 0, so the bits are not
// given to the image as well. Flags 0x4211 mean kind 1, alpha and high 0x4200; with a palette the
// space gets 0x4200 and the image 0.
CGRVColorSpace RecordColorSpace(const GRVImageRecord& record, int32_t kind, bool alpha,
                                uint32_t& high, const MIV_T_NMT::MIVContainerBaseGeneric& profile) {
  CGRVColorSpace space = profile.Container() != nullptr
                             ? CGRVColorSpace(profile, alpha, false, false, false, false)
                             : CGRVColorSpace(kind, alpha, true, false, false, false);
  if (record.paletteA == 0 || record.paletteB == 0 || space.Container() == nullptr) return space;
  CGRVColorSpace indexed(space, record.paletteB, record.paletteA, kind != 0 ? 4 : 1, high);
  high = 0;
  return indexed;
}

}  // namespace

MIVContainerHandle GRVNewImageFromRecord(const GRVImageRecord& record,
                                         const MIV_T_NMT::MIVContainerBaseGeneric& profile,
                                         const MIV_T_NMT::MIVContainerBaseGeneric& extra) {
  const int32_t bounds[4] = {record.top, record.left, record.bottom, record.right};
  // The mask includes bit 3 so that a record with it set fails the test below: 0x0009 gives 9 and
  // is refused, 0x0013 gives 3 and passes.
  const int32_t kind = record.flags & 0x000B;
  const bool alpha = (record.flags & 0x0010) != 0;
  uint32_t high = record.flags & 0xFF00u;
  if (kind > 3) return nullptr;
  // Nothing is made for an image the engine cannot take.
  if (!EnsureGRVNewImageInterface() || !EnsureGRVNewColorSpaceInterface()) return nullptr;
  CGRVColorSpace space = RecordColorSpace(record, kind, alpha, high, profile);
  if (space.Container() == nullptr) return nullptr;
  // Declared outside the if so that the buffer reference lasts through the NewImage call; without
  // pixels the engine gets a null buffer.
  std::optional<BufferReference> pixels;
  if (record.baseAddress != nullptr) pixels.emplace(record.baseAddress);
  auto newImage =
      MIVProcAs<GRVNewImageProc>(gGRVNewImageInterface[GRVNewImageInterfaceSel::NewImage]);
  MIVContainerHandle image = nullptr;
  if (MIVErrorHandle error =
          newImage(&image, space.Container(), bounds, record.depth,
                   pixels ? pixels->Handle() : nullptr, record.rowBytes, high,
                   record.passThrough, 0, extra.Container(), 0))
    ThrowMIVErrorHandle(error);
  return image;
}
