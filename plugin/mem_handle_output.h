// The encoder's sink for an export: MP3 bytes appended to one host memory handle.
#pragma once

#include <cstdint>

#include "mp3/front/mp3_encoder.h"
#include "platform/tessary/gp_suites.h"

namespace MP3 {

// Marks the sink that writes into the host's (Tessary's QXGP) memory handles.
struct NoxType {};

template <class Host>
class MemHandleOutput;

template <>
class MemHandleOutput<NoxType> final : public IOutput {
 public:
  // The handle variable and the running total stay the caller's; both outlive this sink.
  MemHandleOutput(const QXGP_MemorySuite1* memory, QXGP_MemHandle* handle, uint32_t* total)
      : memory_(memory), handle_(handle), total_(total) {}

  // Appends the bytes at the running total. The handle grows to at least twice its size (and
  // 8192 bytes beyond the new total) when it is full, so that a long export copies its bytes a
  // bounded number of times. Returns 0 or the first host error; the total is raised even when a
  // later step fails. A total that would pass 4 GiB is refused (QX_ERR_RANGE) and not raised.
  int Write(const void* data, uint32_t* size) override;

  // The size the handle is resized to when it holds fewer than needed bytes.
  static size_t GrownSize(size_t current, size_t needed);

 private:
  const QXGP_MemorySuite1* memory_;
  QXGP_MemHandle* handle_;
  uint32_t* total_;
};

}  // namespace MP3
