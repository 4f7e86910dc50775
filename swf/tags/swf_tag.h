#pragma once
#include <cstdint>

#include "swf/tags/serializeable.h"

// One tag of the file: a code, the factory's name for it and the body length that the movie
// measures (TagBodySize) just before the tag is written.
class SwfTag : public SwfSerializeable {
public:
    SwfTag();
    SwfTag(const char* name, uint16_t code);
    SwfTag(const SwfTag& other);
    SwfTag& operator=(const SwfTag&) = delete;
    ~SwfTag() override = default;

    // The body; a plain tag has none.
    void Write(SwfBitWriter&) override {}

    const char* Kind() const { return kind_; }
    const char* Name() const { return name_; }
    uint16_t Code() const { return code_; }
    uint32_t BodyLength() const { return bodyLength_; }
    void SetBodyLength(uint32_t length) { bodyLength_ = length; }
    uint32_t BodyPosition() const { return bodyPosition_; }
    void SetBodyPosition(uint32_t position) { bodyPosition_ = position; }

protected:
    void SetKind(const char* kind) { kind_ = kind; }

private:
    const char* kind_ = "Undefined";
    uint32_t bodyPosition_ = 0;
    uint16_t code_ = 0;
    const char* name_ = "UNKNOWN";
    uint32_t bodyLength_ = 0;
};

// Tags that act on the display list or the timeline.
class SwfControlTag : public SwfTag {
public:
    SwfControlTag(const char* name, uint16_t code);
    SwfControlTag(const SwfControlTag& other) = default;
};

// Tags that define a character. Those that carry an id write it first.
class SwfDefinitionTag : public SwfTag {
public:
    SwfDefinitionTag(const char* name, uint16_t code);
    SwfDefinitionTag(const SwfDefinitionTag& other) = default;

    uint16_t CharacterId() const { return characterId_; }
    void SetCharacterId(uint16_t id) { characterId_ = id; }

private:
    uint16_t characterId_ = 0;
};
