/*
 * Supplies default codes for the smallest tags and writes the few bodies they have. Each default
 * constructor looks its name up by the same code it stores, so the two agree with the factory's
 * table, while the two-argument constructors take both from the caller. Tags without a Write of
 * their own here inherit the empty body of SwfTag.
 */
#include "swf/tags/small_tags.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"

EndTag::EndTag() : SwfControlTag(TagNameForCode(0), 0) {}
ShowFrameTag::ShowFrameTag() : SwfControlTag(TagNameForCode(1), 1) {}
ProtectTag::ProtectTag() : SwfControlTag(TagNameForCode(24), 24) {}
FreeCharacterTag::FreeCharacterTag() : SwfControlTag(TagNameForCode(3), 3) {}
RemoveObjectTag::RemoveObjectTag() : SwfControlTag(TagNameForCode(5), 5) {}
MysteryTag::MysteryTag() : SwfDefinitionTag(TagNameForCode(25), 25) {}
DefineButtonCxFormTag::DefineButtonCxFormTag() : SwfDefinitionTag(TagNameForCode(23), 23) {}
DefineButtonSoundTag::DefineButtonSoundTag() : SwfDefinitionTag(TagNameForCode(17), 17) {}
NameCharacterTag::NameCharacterTag() : SwfTag(TagNameForCode(40), 40) {}

void FreeCharacterTag::Write(SwfBitWriter& writer) { writer.PutU16(characterId); }

void RemoveObjectTag::Write(SwfBitWriter& writer) {
    writer.PutU16(characterId);
    writer.PutU16(depth);
}

SetBackgroundColorTag::SetBackgroundColorTag(const char* name, uint16_t code) : SwfControlTag(name, code) {
    // One byte each for red, green and blue, announced before any colour is set; a later
    // SetBodyLength replaces it.
    SetBodyLength(3);
}

SetBackgroundColorTag::SetBackgroundColorTag() : SetBackgroundColorTag(TagNameForCode(9), 9) {}

// The new colour is built before the old one is released, so running out of memory leaves the
// previous colour in place and raises code 1 naming this tag.
void SetBackgroundColorTag::SetColor(uint8_t red, uint8_t green, uint8_t blue) {
    color_ = SwfGuardAlloc(this, [&] { return std::make_unique<SwfColor>(red, green, blue); });
}

bool SetBackgroundColorTag::GetColor(uint8_t& red, uint8_t& green, uint8_t& blue) const {
    if (!color_) {
        // The three outputs keep the caller's values here.
        return false;
    }
    red = color_->red;
    green = color_->green;
    blue = color_->blue;
    return true;
}

void SetBackgroundColorTag::Write(SwfBitWriter& writer) {
    if (color_) {
        color_->Write(writer);
    }
}
