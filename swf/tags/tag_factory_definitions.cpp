// Factory entries of the shape, bitmap, sound, sprite, button and morph-shape tags.
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/define_button_tag.h"
#include "swf/tags/define_morph_shape_tag.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/define_sprite_tag.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/tag_makers.h"

// Codes that share a class reach it through the same constructor, so afterwards the stored code is
// what tells them apart: 2, 22 and 32 all become a DefineShapeTag. A further variant of an
// existing tag needs a case label here and, where its body differs, a test of the code inside the
// class.
std::unique_ptr<SwfTag> MakeDefinitionFamilyTag(const char* name, uint16_t code) {
    switch (code) {
        case 2:
        case 22:
        case 32: return MakeTag<DefineShapeTag>(name, code);
        case 6:
        case 21:
        case 35: return MakeTag<DefineBitsJPEGTag>(name, code);
        case 8: return MakeTag<JPEGTablesTag>(name, code);
        case 14: return MakeTag<DefineSoundTag>(name, code);
        case 15: return MakeTag<StartSoundTag>(name, code);
        case 18:
        case 45: return MakeTag<SoundStreamHeadTag>(name, code);
        case 19: return MakeTag<SoundStreamBlockTag>(name, code);
        case 20:
        case 36: return MakeTag<DefineBitsLosslessTag>(name, code);
        case 39: return MakeTag<DefineSpriteTag>(name, code);
        case 46: return MakeTag<DefineMorphShapeTag>(name, code);
        // The order of the cases has no effect; 7 and 34 stand after 46 just as well.
        case 7:
        case 34: return MakeTag<DefineButtonTag>(name, code);
        default: return nullptr;
    }
}
