/*
 * Appends each block to the handle in a fixed order: raise the total, grow the handle if it is too
 * small, then lock, copy and unlock.
 */
#include "plugin/mem_handle_output.h"

#include <algorithm>
#include <cstring>

#include "plugin/localized_strings.h"

namespace MP3 {
namespace {

// The platform's block copy: count bytes from source to destination, which may overlap.
void BlockMove(const void* source, void* destination, size_t count) { std::memmove(destination, source, count); }

}  // namespace

size_t MemHandleOutput<NoxType>::GrownSize(size_t current, size_t needed) {
  // From 8192 bytes with 10000 needed this gives 18192; from 100000 with 100001 needed, doubling
  // wins with 200000.
  return std::max(needed + 0x2000, current * 2);
}

int MemHandleOutput<NoxType>::Write(const void* data, uint32_t* size) {
  const uint32_t count = size ? *size : 0;
  const uint32_t old = *total_;
  // Compared by subtraction, because old + count could wrap round and look small.
  if (count > UINT32_MAX - old) return QX_ERR_RANGE;
  *total_ = old + count;
  size_t have = 0;
  QXErr result = memory_->GetMemHandleSize(*handle_, &have);
  if (!result && have < *total_)
    result = memory_->ResizeMemHandle(pelagon::LStr(85), GrownSize(have, *total_), *handle_);
  if (!result && count > 0) {
    void* base = nullptr;
    result = memory_->LockMemHandle(*handle_, &base);
    if (!result) {
      // Copies to the old total, where the earlier blocks end.
      BlockMove(data, static_cast<unsigned char*>(base) + old, count);
      result = memory_->UnlockMemHandle(*handle_);
    }
  }
  return result;
}

}  // namespace MP3
