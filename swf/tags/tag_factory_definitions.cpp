// Factory entries of the shape, bitmap, sound, sprite, button and morph-shape tags.
#include "swf/tags/tag_makers.h"

std::unique_ptr<SwfTag> MakeDefinitionFamilyTag(const char* /*name*/, uint16_t code) {
    switch (code) {
        // Each of these codes gets its class here as the class is written:
        //   2, 22, 32 DefineShapeTag; 6, 21, 35 DefineBitsJPEGTag; 7, 34 DefineButtonTag;
        //   8 JPEGTablesTag; 14 DefineSoundTag; 15 StartSoundTag; 18, 45 SoundStreamHeadTag;
        //   19 SoundStreamBlockTag; 20, 36 DefineBitsLosslessTag; 39 DefineSpriteTag;
        //   46 DefineMorphShapeTag.
        // Until then the factory reports kSwfErrorNoTagClass for them.
        default: return nullptr;
    }
}
