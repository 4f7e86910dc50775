#pragma once
#include <cstdint>
#include <memory>

#include "swf/tags/serializeable.h"
#include "swf/tags/swf_string.h"

// One SWF 3 action: its code byte and, for codes 0x80 and above, a U16 length and the body.
class TagActionRecord : public SwfSerializeable {
public:
    explicit TagActionRecord(uint32_t code) : code_(code) {}
    // A new record of the same kind and content, or null where the kind has no copy.
    virtual std::unique_ptr<TagActionRecord> Clone() const = 0;
    uint32_t Code() const { return code_; }

private:
    uint32_t code_;
};

// Actions that are their code byte alone.
template <uint32_t kCode>
class TagActionSimple : public TagActionRecord {
public:
    TagActionSimple() : TagActionRecord(kCode) {}
    void Write(SwfBitWriter& writer) override;
    std::unique_ptr<TagActionRecord> Clone() const override { return std::make_unique<TagActionSimple>(); }
};

using TagActionNextFrame = TagActionSimple<0x04>;
using TagActionPreviousFrame = TagActionSimple<0x05>;
using TagActionPlay = TagActionSimple<0x06>;
using TagActionStop = TagActionSimple<0x07>;
using TagActionToggleQuality = TagActionSimple<0x08>;
using TagActionStopSounds = TagActionSimple<0x09>;

extern template class TagActionSimple<0x04>;
extern template class TagActionSimple<0x05>;
extern template class TagActionSimple<0x06>;
extern template class TagActionSimple<0x07>;
extern template class TagActionSimple<0x08>;
extern template class TagActionSimple<0x09>;

class TagActionGotoFrame : public TagActionRecord {
public:
    TagActionGotoFrame() : TagActionRecord(0x81) {}
    void Write(SwfBitWriter& writer) override;
    std::unique_ptr<TagActionRecord> Clone() const override;

    uint16_t frame = 0;  // 0-based
};

// The URL and target strings' lengths plus 2 must fit the U16 length field; longer ones raise
// SwfException (field overflow) when written.
class TagActionGetURL : public TagActionRecord {
public:
    TagActionGetURL() : TagActionRecord(0x83) {}
    void SetURL(const char* url) { url_.Set(url); }
    void SetTarget(const char* target) { target_.Set(target); }
    const SwfString& URL() const { return url_; }
    const SwfString& Target() const { return target_; }
    void Write(SwfBitWriter& writer) override;
    std::unique_ptr<TagActionRecord> Clone() const override;

private:
    SwfString url_;
    SwfString target_;
};

class TagActionWaitForFrame : public TagActionRecord {
public:
    TagActionWaitForFrame() : TagActionRecord(0x8A) {}
    void Write(SwfBitWriter& writer) override;
    std::unique_ptr<TagActionRecord> Clone() const override;

    uint16_t frame = 0;
    uint8_t skipCount = 0;
};

class TagActionSetTarget : public TagActionRecord {
public:
    TagActionSetTarget() : TagActionRecord(0x8B) {}
    void SetTarget(const char* target) { target_.Set(target); }
    const SwfString& Target() const { return target_; }
    void Write(SwfBitWriter& writer) override;
    std::unique_ptr<TagActionRecord> Clone() const override;

private:
    SwfString target_;
};

class TagActionGoToLabel : public TagActionRecord {
public:
    TagActionGoToLabel() : TagActionRecord(0x8C) {}
    void SetLabel(const char* label) { label_.Set(label); }
    const SwfString& Label() const { return label_; }
    void Write(SwfBitWriter& writer) override;
    std::unique_ptr<TagActionRecord> Clone() const override;

private:
    SwfString label_;
};

// Kinds that nothing makes; they write nothing, not even their code.
class TagActionInt : public TagActionRecord {
public:
    TagActionInt() : TagActionRecord(0x18) {}
    void Write(SwfBitWriter&) override {}
    std::unique_ptr<TagActionRecord> Clone() const override { return std::make_unique<TagActionInt>(); }
};

class TagActionPushData : public TagActionRecord {
public:
    TagActionPushData() : TagActionRecord(0x96) {}
    void Write(SwfBitWriter&) override {}
    std::unique_ptr<TagActionRecord> Clone() const override { return nullptr; }

    SwfString value;
};

class TagActionGetURL2 : public TagActionRecord {
public:
    TagActionGetURL2() : TagActionRecord(0x9A) {}
    void Write(SwfBitWriter&) override {}
    std::unique_ptr<TagActionRecord> Clone() const override { return nullptr; }
};

// A new empty record for an action code; null for codes without a kind.
std::unique_ptr<TagActionRecord> NewActionRecord(uint32_t code);
