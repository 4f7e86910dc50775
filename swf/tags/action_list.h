#pragma once
#include <memory>
#include <vector>

#include "swf/tags/action_records.h"
#include "swf/tags/serializeable.h"

// Actions in order, then the 0 byte that ends them.
class TagActionList : public SwfSerializeable {
public:
    // Takes ownership; a null record is ignored.
    void Add(std::unique_ptr<TagActionRecord> record);
    void Write(SwfBitWriter& writer) override;

    size_t Size() const { return records_.size(); }
    const TagActionRecord& At(size_t i) const { return *records_[i]; }

private:
    std::vector<std::unique_ptr<TagActionRecord>> records_;
};
