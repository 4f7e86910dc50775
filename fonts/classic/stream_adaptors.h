// A caller's client stream (fonts/classic/tl_font_calls.h) as the broker objects the font
// engine reads fonts from (a data store) and writes PostScript into (a simple stream).
#pragma once

#include <cstdint>

#include "engines/core/container.h"
#include "engines/core/data_stores.h"
#include "engines/core/streams.h"
#include "fonts/classic/tl_font_calls.h"

namespace tl_classic {

// Blocks of up to 512 bytes read from the stream at each offset asked for: a seek (operation 2)
// and, when it reaches the offset, a read (operation 0). A seek that falls short gives 0 bytes.
// The block lives in the adaptor until the next GetBlock; its owner is the adaptor and the
// release procedure does nothing.
class MIVDataStoreAdaptor : public MIV_T_NMT::MIVDataStoreImpl {
 public:
  static constexpr uint32_t kBlockBytes = 512;
  explicit MIVDataStoreAdaptor(TLClientStream* stream) noexcept : stream_(stream) {}
  void GetBlock(uintptr_t* owner, MIVBlockOwnerRefProc* ref, const void** data, uint32_t* length,
                const uint64_t* offset) override;
  // What the stream procedure answered last.
  int32_t LastResult() const noexcept { return lastResult_; }

 private:
  TLClientStream* stream_;
  int32_t lastResult_ = 0;
  unsigned char block_[kBlockBytes] = {};
};

// A write-only stream: Write hands the bytes to operation 1 and throws "can't write" when the
// stream takes fewer; Read throws "read on write-only stream".
class MIVSimpleStreamAdaptor : public MIV_T_NMT::MIVClientSimpleStream {
 public:
  explicit MIVSimpleStreamAdaptor(TLClientStream* stream) noexcept : stream_(stream) {}
  int32_t Read(void* buffer, int32_t count) override;
  void Write(const void* buffer, int32_t count) override;
  int32_t LastResult() const noexcept { return lastResult_; }

 private:
  TLClientStream* stream_;
  int32_t lastResult_ = 0;
};

// A broker simple stream over adaptor (which the stream then owns), with its methods looked up.
MIV_T_NMT::CMIVSimpleStream NewSimpleStreamAdaptorClient(MIVSimpleStreamAdaptor* adaptor);
// A broker data-store container over adaptor (which the container then owns and deletes), with
// a reference of the holder's own.
MIV_T_NMT::MIVContainerBaseGeneric NewClientDataStoreContainer(MIVDataStoreAdaptor* adaptor, uint32_t flags);
// A persistent data store holding a copy of what container hands out, with its data-store
// methods checked ("invalid container" when it has none).
MIV_T_NMT::MIVContainerBaseGeneric NewPersistDataStore(const MIV_T_NMT::MIVContainerBaseGeneric& container);

}  // namespace tl_classic
