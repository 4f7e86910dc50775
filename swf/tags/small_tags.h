#pragma once
#include <cstdint>
#include <memory>

#include "swf/tags/color.h"
#include "swf/tags/swf_tag.h"

// Tags whose body is empty or a few bytes.

class EndTag : public SwfControlTag {
public:
    EndTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
    EndTag();
};

class ShowFrameTag : public SwfControlTag {
public:
    ShowFrameTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
    ShowFrameTag();
};

class ProtectTag : public SwfControlTag {
public:
    ProtectTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
    ProtectTag();
};

// Body: character id (U16).
class FreeCharacterTag : public SwfControlTag {
public:
    FreeCharacterTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
    FreeCharacterTag();
    void Write(SwfBitWriter& writer) override;

    uint16_t characterId = 0;
};

// Body: character id (U16), depth (U16). Codes 5 and 28.
class RemoveObjectTag : public SwfControlTag {
public:
    RemoveObjectTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
    RemoveObjectTag();
    RemoveObjectTag(const RemoveObjectTag& other) = default;
    void Write(SwfBitWriter& writer) override;

    uint16_t characterId = 0;
    uint16_t depth = 0;
};

// Body: the RGB colour, 3 bytes; nothing when no colour was set.
class SetBackgroundColorTag : public SwfControlTag {
public:
    SetBackgroundColorTag(const char* name, uint16_t code);
    SetBackgroundColorTag();
    void SetColor(uint8_t red, uint8_t green, uint8_t blue);
    // False when no colour was set.
    bool GetColor(uint8_t& red, uint8_t& green, uint8_t& blue) const;
    void Write(SwfBitWriter& writer) override;

private:
    std::unique_ptr<SwfColor> color_;
};

// Code 25, written just before every shape definition when the movie asks for it. No body and
// no character id.
class MysteryTag : public SwfDefinitionTag {
public:
    MysteryTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
    MysteryTag();
};

class DefineButtonCxFormTag : public SwfDefinitionTag {
public:
    DefineButtonCxFormTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
    DefineButtonCxFormTag();
};

class DefineButtonSoundTag : public SwfDefinitionTag {
public:
    DefineButtonSoundTag(const char* name, uint16_t code) : SwfDefinitionTag(name, code) {}
    DefineButtonSoundTag();
};

class NameCharacterTag : public SwfTag {
public:
    NameCharacterTag(const char* name, uint16_t code) : SwfTag(name, code) {}
    NameCharacterTag();
};

// Every code the factory has no entry for.
class UndefinedTag : public SwfTag {
public:
    UndefinedTag(const char* name, uint16_t code) : SwfTag(name, code) {}
};
