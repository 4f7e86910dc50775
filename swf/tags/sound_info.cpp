/*
 * Serialises a sound's start settings: a sync and flags byte, then just the optional fields whose
 * flag bits are set, in a fixed order.
 */
#include "swf/tags/sound_info.h"

#include "swf/tags/field_checks.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/bit_writer.h"

void TagSoundEnvelope::Write(SwfBitWriter& writer) {
  writer.PutU32(position);
  writer.PutU16(leftLevel);
  writer.PutU16(rightLevel);
}

void TagSoundInfo::AddEnvelope(const TagSoundEnvelope& point) {
  // The flag is set after the append, so a failed allocation leaves both the list and the flags as
  // they were.
  SwfGuardAlloc(this, [&] { envelope_.push_back(std::make_unique<TagSoundEnvelope>(point)); });
  flags |= kHasEnvelope;
}

void TagSoundInfo::Write(SwfBitWriter& writer) {
  RequireFits(sync <= 0x3 && flags <= 0xF, this, "Sound info sync or flags do not fit their 4-bit fields.");
  writer.BeginBits();
  writer.PutBits(sync, 4);
  writer.PutBits(flags, 4);
  writer.FlushBits();
  if (flags & kHasInPoint) writer.PutU32(inPoint);
  if (flags & kHasOutPoint) writer.PutU32(outPoint);
  if (flags & kHasLoops) writer.PutU16(loopCount);
  // The flag alone decides: set by hand without any points, it yields a count byte of 0.
  if (flags & kHasEnvelope) {
    RequireFits(envelope_.size() <= 255, this, "More envelope points than the count byte holds.");
    writer.PutU8(static_cast<uint32_t>(envelope_.size()));
    for (auto& point : envelope_) point->Write(writer);
  }
}
