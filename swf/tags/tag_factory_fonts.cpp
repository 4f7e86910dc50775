// Factory entries of the font and text tags.
#include "swf/tags/font_tags.h"
#include "swf/tags/tag_makers.h"
#include "swf/tags/text_tags.h"

// Codes 11 and 33 share DefineTextTag, which later tests for 33 to tell its style records whether
// they have alpha.
std::unique_ptr<SwfTag> MakeFontFamilyTag(const char* name, uint16_t code) {
    switch (code) {
        case 10:
        case 48: return MakeTag<DefineFontTag>(name, code);
        case 13: return MakeTag<DefineFontInfoTag>(name, code);
        case 11:
        case 33: return MakeTag<DefineTextTag>(name, code);
        case 37: return MakeTag<DefineEditTextTag>(name, code);
        default: return nullptr;
    }
}
