// A caller's client stream given to the font engine as a broker simple stream it writes into.
#pragma once

#include <cstdint>

#include "engines/core/streams.h"

// The classic caller's stream record: its first word is the stream procedure, called as
// (record, operation, buffer, address of a count or position word); operation 1 writes the
// count's bytes from buffer and sets the count to the bytes taken.
struct TLClientStream;

namespace tl_classic {

// The engine only writes: reading throws "read on write-only stream"; a write the stream takes
// short throws "can't write".
class DownloadStreamAdaptor : public MIV_T_NMT::MIVClientSimpleStream {
 public:
  explicit DownloadStreamAdaptor(TLClientStream* stream) noexcept : stream_(stream) {}
  int32_t Read(void* buffer, int32_t count) override;
  void Write(const void* buffer, int32_t count) override;

 private:
  TLClientStream* stream_;
};

// A broker simple stream over a new adaptor of stream, with its methods; throws on failure
// ("invalid container" when the broker gives no stream).
MIV_T_NMT::CMIVSimpleStream NewDownloadStream(TLClientStream* stream);

}  // namespace tl_classic
