/*
 * Lets the font engine write into a caller's stream record by forwarding each write to the
 * procedure stored in the record's first word.
 */
#include "fonts/classic/download_stream.h"

#include <cstring>

#include "engines/core/miv_error.h"

namespace tl_classic {
namespace {

using StreamProc = int32_t (*)(TLClientStream* stream, int32_t operation, void* buffer,
                               int64_t* word);

constexpr int32_t kWrite = 1;

}  // namespace

int32_t DownloadStreamAdaptor::Read(void*, int32_t) {
  MIV_T_NMT::ThrowMIVError("read on write-only stream", "KST", 0, 0, 0);
}

void DownloadStreamAdaptor::Write(const void* buffer, int32_t count) {
  StreamProc proc = nullptr;
  // A null record and a null procedure both end in the same error below.
  if (stream_) std::memcpy(&proc, stream_, sizeof proc);
  if (proc == nullptr) MIV_T_NMT::ThrowMIVError("can't write", "KST", 0, 0, 0);
  int64_t word = count;
  proc(stream_, kWrite, const_cast<void*>(buffer), &word);
  // The procedure overwrites word with the bytes taken: 60 of 100 throws.
  if (word != count) MIV_T_NMT::ThrowMIVError("can't write", "KST", 0, 0, 0);
}

MIV_T_NMT::CMIVSimpleStream NewDownloadStream(TLClientStream* stream) {
  MIVContainerHandle made = MIVNewClientSimpleStream(new DownloadStreamAdaptor(stream));
  return MIV_T_NMT::CMIVSimpleStream(made, true);
}

}  // namespace tl_classic
