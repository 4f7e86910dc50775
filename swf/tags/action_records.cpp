/*
 * Turns action records into bytes, copies them and creates them by code. Each Write puts the code
 * first, then a length that counts only the body, so that length is worked out from the fields
 * before the body is put. NewActionRecord hands out blank records for the caller to fill in.
 */
#include "swf/tags/action_records.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/swf_exception.h"

namespace {

// The length is 64-bit so that a sum of string lengths cannot wrap before the check; 65535 is the
// largest accepted. The code byte is already out when this throws, leaving a partial action.
void PutActionLength(SwfBitWriter& writer, uint64_t length, const void* owner) {
    if (length > 0xFFFFu) {
        ThrowSwfOverflow("An action's strings do not fit its 16-bit length field.", owner);
    }
    writer.PutU16(static_cast<uint32_t>(length));
}

// T is the static type of *this in each Clone, so the whole derived record is copied; a further
// subclass would be sliced unless it overrides Clone.
template <typename T>
std::unique_ptr<TagActionRecord> CloneOf(const T& record) {
    return SwfGuardAlloc(&record, [&] { return std::make_unique<T>(record); });
}

}  // namespace

template <uint32_t kCode>
void TagActionSimple<kCode>::Write(SwfBitWriter& writer) {
    writer.PutU8(kCode);
}

// Write is defined only in this file, so a new code needs its instantiation here or uses of it
// will not link.
template class TagActionSimple<0x04>;
template class TagActionSimple<0x05>;
template class TagActionSimple<0x06>;
template class TagActionSimple<0x07>;
template class TagActionSimple<0x08>;
template class TagActionSimple<0x09>;

void TagActionGotoFrame::Write(SwfBitWriter& writer) {
    writer.PutU8(Code());
    // Frame 5 comes out as 81 02 00 05 00.
    writer.PutU16(2);
    writer.PutU16(frame);
}

std::unique_ptr<TagActionRecord> TagActionGotoFrame::Clone() const { return CloneOf(*this); }

void TagActionGetURL::Write(SwfBitWriter& writer) {
    writer.PutU8(Code());
    // The 2 adds one byte beyond each string's Length(): lengths 10 and 5 give 17.
    PutActionLength(writer, uint64_t{url_.Length()} + target_.Length() + 2, this);
    url_.Write(writer);
    target_.Write(writer);
}

std::unique_ptr<TagActionRecord> TagActionGetURL::Clone() const { return CloneOf(*this); }

void TagActionWaitForFrame::Write(SwfBitWriter& writer) {
    writer.PutU8(Code());
    writer.PutU16(3);
    writer.PutU16(frame);
    writer.PutU8(skipCount);
}

std::unique_ptr<TagActionRecord> TagActionWaitForFrame::Clone() const { return CloneOf(*this); }

void TagActionSetTarget::Write(SwfBitWriter& writer) {
    writer.PutU8(Code());
    PutActionLength(writer, uint64_t{target_.Length()} + 1, this);
    target_.Write(writer);
}

std::unique_ptr<TagActionRecord> TagActionSetTarget::Clone() const { return CloneOf(*this); }

void TagActionGoToLabel::Write(SwfBitWriter& writer) {
    writer.PutU8(Code());
    PutActionLength(writer, uint64_t{label_.Length()} + 1, this);
    label_.Write(writer);
}

std::unique_ptr<TagActionRecord> TagActionGoToLabel::Clone() const { return CloneOf(*this); }

// The owner is null because no record exists yet. TagActionList::Add drops a null result without
// an error, so callers that care about unknown codes must test for it.
std::unique_ptr<TagActionRecord> NewActionRecord(uint32_t code) {
    return SwfGuardAlloc(nullptr, [&]() -> std::unique_ptr<TagActionRecord> {
        switch (code) {
            case 0x04: return std::make_unique<TagActionNextFrame>();
            case 0x05: return std::make_unique<TagActionPreviousFrame>();
            case 0x06: return std::make_unique<TagActionPlay>();
            case 0x07: return std::make_unique<TagActionStop>();
            case 0x08: return std::make_unique<TagActionToggleQuality>();
            case 0x09: return std::make_unique<TagActionStopSounds>();
            case 0x18: return std::make_unique<TagActionInt>();
            case 0x81: return std::make_unique<TagActionGotoFrame>();
            case 0x83: return std::make_unique<TagActionGetURL>();
            case 0x8A: return std::make_unique<TagActionWaitForFrame>();
            case 0x8B: return std::make_unique<TagActionSetTarget>();
            case 0x8C: return std::make_unique<TagActionGoToLabel>();
            case 0x96: return std::make_unique<TagActionPushData>();
            case 0x9A: return std::make_unique<TagActionGetURL2>();
            default: return nullptr;
        }
    });
}
