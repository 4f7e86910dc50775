// Progress objects through which an engine reports progress and asks whether to stop.
#pragma once

#include <cstdint>

#include "engines/core/miv_memory.h"
#include "platform/broker/miv_types.h"

namespace MIV_T_NMT {

class MIVClientProgress : public CMIVClientBase {
 public:
  virtual ~MIVClientProgress() = default;
  // Fraction done; true asks the engine to stop.
  virtual bool Update(float fraction, int32_t a, int32_t b) = 0;
};

class CMIVProgress {
 public:
  // Takes ownership of object: on success the broker deletes it when the progress dies; on
  // failure it is deleted here and "couldn't construct CMIVProgress" thrown.
  explicit CMIVProgress(MIVClientProgress* object);
  CMIVProgress(const CMIVProgress&) = delete;
  CMIVProgress& operator=(const CMIVProgress&) = delete;
  ~CMIVProgress();
  MIVProgressHandle Handle() const noexcept { return handle_; }

 private:
  MIVProgressHandle handle_ = nullptr;
};

}  // namespace MIV_T_NMT
