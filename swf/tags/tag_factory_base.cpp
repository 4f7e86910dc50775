// Factory entries of the small tags, the action and frame-label tags and the display-list tags.
#include "swf/tags/action_tags.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/tag_factory.h"
#include "swf/tags/tag_makers.h"

// The code alone picks the class, and two codes may share one: 4 and 26 both give a
// PlaceObjectTag, which learns its own code through the constructor. Null means that another
// family, or none, has the code, so a new case must not repeat a code that another family maker
// already answers.
std::unique_ptr<SwfTag> MakeBaseFamilyTag(const char* name, uint16_t code) {
    switch (code) {
        case 0: return MakeTag<EndTag>(name, code);
        case 1: return MakeTag<ShowFrameTag>(name, code);
        case 3: return MakeTag<FreeCharacterTag>(name, code);
        case 4:
        case 26: return MakeTag<PlaceObjectTag>(name, code);
        case 5:
        case 28: return MakeTag<RemoveObjectTag>(name, code);
        case 9: return MakeTag<SetBackgroundColorTag>(name, code);
        case 12: return MakeTag<DoActionTag>(name, code);
        case 17: return MakeTag<DefineButtonSoundTag>(name, code);
        case 23: return MakeTag<DefineButtonCxFormTag>(name, code);
        case 24: return MakeTag<ProtectTag>(name, code);
        case 25: return MakeTag<MysteryTag>(name, code);
        case 40: return MakeTag<NameCharacterTag>(name, code);
        case 43: return MakeTag<FrameLabelTag>(name, code);
        default: return nullptr;
    }
}

// Copies through the concrete class, because a copy made through the SwfTag base would lose the
// derived fields. Codes other than 4, 26, 5 and 28 give null, so a caller has to test the result.
std::unique_ptr<SwfTag> CopyTag(const SwfTag& tag) {
    switch (tag.Code()) {
        case 4:
        case 26:
            // The code does not prove the class; on a mismatch the cast gives null and the copy is
            // refused.
            if (auto* p = dynamic_cast<const PlaceObjectTag*>(&tag)) {
                return std::make_unique<PlaceObjectTag>(*p);
            }
            return nullptr;
        case 5:
        case 28:
            if (auto* r = dynamic_cast<const RemoveObjectTag*>(&tag)) {
                return std::make_unique<RemoveObjectTag>(*r);
            }
            return nullptr;
        default: return nullptr;
    }
}
