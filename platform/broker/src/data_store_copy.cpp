// Reading a whole data store through its GetBlock method, as the persistent store and the font
// engine both do.
#include "platform/broker/src/broker_internal.h"

namespace miv_broker {

MIVErrorHandle CopyDataStore(MIVContainerHandle store, uint64_t limit, std::vector<unsigned char>* bytes,
                             bool* tooLarge) {
  *tooLarge = false;
  ContainerHead* head = LiveContainer(store);
  if (head == nullptr) return MakeError("invalid container", "MIV", 2);
  auto getBlock = reinterpret_cast<MIVDataStoreGetBlockMethod>(
      FindMethod(head, "GetBlock", "MIVDataStoreGetBlockProcV2", head->body->interfaceStack.size()));
  if (getBlock == nullptr) return MakeError("container is not a data store", "MIV", 4);
  uint64_t offset = 0;
  for (;;) {
    uintptr_t owner = 0;
    MIVBlockOwnerRefProc ref = nullptr;
    const void* data = nullptr;
    uint32_t length = 0;
    if (MIVErrorHandle error = getBlock(&owner, &ref, &data, &length, store, &offset)) return error;
    const bool end = owner == MIV_PAST_THE_END_OWNER || length == 0 || data == nullptr;
    if (!end) {
      // Measured before the block is taken: a store may hand out all its bytes in one block.
      if (offset + length > limit) {
        if (ref) ref(owner, 0);
        *tooLarge = true;
        return nullptr;
      }
      const auto* b = static_cast<const unsigned char*>(data);
      bytes->insert(bytes->end(), b, b + length);
      offset += length;
    }
    if (ref && owner != MIV_PAST_THE_END_OWNER) ref(owner, 0);
    if (end) return nullptr;
  }
}

}  // namespace miv_broker
