// Holder of one reference to a broker cache ID.
#pragma once

#include "platform/broker/cache_procs.h"

namespace MIV_T_NMT {

class CMIVCacheID {
 public:
  // A new ID: "Missing Interface" without the Cache interface, CMIVError "couldn't create
  // cacheID" when the broker gives none.
  CMIVCacheID();
  CMIVCacheID(const CMIVCacheID& other) noexcept;
  CMIVCacheID& operator=(const CMIVCacheID& other) noexcept;
  // Releases the ID, unless the broker it came from is gone.
  ~CMIVCacheID();
  // What the ID names is never purged by the broker.
  void MarkNoPurge() const;
  MIVCacheID ID() const noexcept { return id_; }

 private:
  MIVCacheID id_ = nullptr;
};

}  // namespace MIV_T_NMT
