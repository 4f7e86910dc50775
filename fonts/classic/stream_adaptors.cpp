/*
 * Lets the font engine pull data from, and push data to, a client stream through the stream's
 * single procedure. Reads arrive as offsets and become a seek then a read into the adaptor's own
 * block; writes pass straight through. The factory functions wrap the adaptors in broker objects,
 * and a client container can then be turned into a persistent store. The adaptors keep the
 * procedure's last answer but judge success by the position or count it hands back.
 */
#include "fonts/classic/stream_adaptors.h"

#include "engines/core/miv_error.h"
#include "engines/generated/tl_tables.h"
#include "fonts/client/tl_procs_access.h"

namespace tl_classic {
namespace {

constexpr int32_t kRead = 0, kWrite = 1, kSeek = 2;

void NoRelease(uintptr_t, int32_t) {}

}  // namespace

void MIVDataStoreAdaptor::GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref,
                                   const void** data, uint32_t* length, const uint64_t* offset) {
  *owner = reinterpret_cast<uintptr_t>(this);
  *ref = &NoRelease;
  *data = block_;
  *length = 0;
  // An offset above INT64_MAX would turn negative in the signed cast below. Returning here reports
  // 0 bytes and leaves lastResult_ as it was.
  if (stream_ == nullptr || stream_->proc == nullptr || offset == nullptr ||
      *offset > static_cast<uint64_t>(INT64_MAX))
    return;
  const auto wanted = static_cast<int64_t>(*offset);
  int64_t position = wanted;
  lastResult_ = stream_->proc(stream_, kSeek, nullptr, &position);
  if (position != wanted) return;
  // In and out: room offered, then bytes delivered. An answer of 700 gives length 512, and -1
  // gives 0.
  int64_t count = kBlockBytes;
  lastResult_ = stream_->proc(stream_, kRead, block_, &count);
  // A stream that claims more than it was given room for is believed only up to the block.
  *length = count <= 0 ? 0 : static_cast<uint32_t>(count > kBlockBytes ? kBlockBytes : count);
}

int32_t MIVSimpleStreamAdaptor::Read(void*, int32_t) {
  MIV_T_NMT::ThrowMIVError("read on write-only stream", "KST", 0, 0, 0);
}

void MIVSimpleStreamAdaptor::Write(const void* buffer, int32_t count) {
  // Offering 100 bytes and getting 60 back throws, though those 60 have already gone to the
  // stream.
  int64_t taken = count;
  lastResult_ = stream_->proc(stream_, kWrite, const_cast<void*>(buffer), &taken);
  if (taken != count) MIV_T_NMT::ThrowMIVError("can't write", "KST", 0, 0, 0);
}

MIV_T_NMT::CMIVSimpleStream NewSimpleStreamAdaptorClient(MIVSimpleStreamAdaptor* adaptor) {
  return MIV_T_NMT::CMIVSimpleStream(MIVNewClientSimpleStream(adaptor), true);
}

MIV_T_NMT::MIVContainerBaseGeneric NewClientDataStoreContainer(MIVDataStoreAdaptor* adaptor,
                                                    uint32_t flags) {
  return MIV_T_NMT::MIVContainerBaseGeneric(MIV_T_NMT::MIVDataStoreImpl::NewContainer(adaptor, flags), true);
}

MIV_T_NMT::MIVContainerBaseGeneric NewPersistDataStore(const MIV_T_NMT::MIVContainerBaseGeneric& container) {
  auto p = tl_client::RequireProc<MIVNewPersistDataStoreProc>(
      gMIVPersistDataStoreInterfaceTable, MIVPersistDataStoreInterfaceSel::New);
  MIVContainerHandle store = nullptr;
  tl_client::Check(p(&store, container.Container()));
  // The holder takes the handle before the lookup, which can throw.
  MIV_T_NMT::MIVContainerBaseGeneric held(store, true);
  MIV_T_NMT::MIVLookupDataStore(held.Container(), false);
  return held;
}

}  // namespace tl_classic
