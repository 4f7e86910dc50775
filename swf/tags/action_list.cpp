/*
 * Keeps owned action records in call order and writes them back to back, with the closing zero
 * even when empty.
 */
#include "swf/tags/action_list.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/swf_exception.h"

void TagActionList::Add(std::unique_ptr<TagActionRecord> record) {
    if (record) {
        SwfGuardAlloc(this, [&] { records_.push_back(std::move(record)); });
    }
}

void TagActionList::Write(SwfBitWriter& writer) {
    for (auto& r : records_) {
        r->Write(writer);
    }
    writer.PutU8(0);
}
