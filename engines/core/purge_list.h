// Objects told when the broker's cache purges. The program has none; the list and the
// Cache-interface registration it would need are kept so the start-up sequence stays whole.
#pragma once

#include <cstdint>

namespace MIV_T_NMT {

class MIVPurgeElement {
 public:
  MIVPurgeElement();
  virtual ~MIVPurgeElement();
  virtual void Purge() = 0;
  virtual void ResetPurge() = 0;
  MIVPurgeElement* Next() const noexcept { return next_; }

 private:
  MIVPurgeElement* next_ = nullptr;
  MIVPurgeElement* previous_ = nullptr;
};

}  // namespace MIV_T_NMT

int32_t MIVPurgeListCount();
// With a non-empty list: Cache AddClientPurge / RemoveClientPurge ("Missing Interface" when
// the Cache interface is absent). Nothing with an empty list.
void MIVAddClientPurgeIfAny();
void MIVRemoveClientPurgeIfAny();
// The purge operation of every element.
void MIVPurgeAll() noexcept;
// The reset operation of every element.
void MIVResetPurgeElements() noexcept;
