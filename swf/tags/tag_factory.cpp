/*
 * Maps tag codes to names and builds the matching tag objects. One table serves the name lookup,
 * the listed test and the factory, so a code missing from it becomes an UndefinedTag. For a listed
 * code the factory asks three family makers in turn and takes the first tag it gets.
 */
#include "swf/tags/tag_factory.h"

#include <iterator>

#include "swf/tags/small_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_makers.h"

namespace {

struct TagNameEntry {
    uint16_t code;
    const char* name;
};

// The spellings are the file format tooling's own ("DefineBitsLossLess" with a capital L).
constexpr TagNameEntry kTagNames[] = {
    {0, "End"},
    {1, "ShowFrame"},
    {2, "DefineShape"},
    {3, "FreeCharacter"},
    {4, "PlaceObject"},
    {5, "RemoveObject"},
    {6, "DefineBits"},
    {7, "DefineButton"},
    {8, "JPEGTables"},
    {9, "SetBackgroundColor"},
    {10, "DefineFont"},
    {11, "DefineText"},
    {12, "DoAction"},
    {13, "DefineFontInfo"},
    {14, "DefineSound"},
    {15, "StartSound"},
    {17, "DefineButtonSound"},
    {18, "SoundStreamHead"},
    {19, "SoundStreamBlock"},
    {20, "DefineBitsLossLess"},
    {21, "DefineBitsJPEG2"},
    {22, "DefineShape2"},
    {23, "DefineButtonCxForm"},
    {24, "Protect"},
    {25, "Mystery"},
    {26, "PlaceObject2"},
    {28, "RemoveObject2"},
    {32, "DefineShape3"},
    {33, "DefineText2"},
    {34, "DefineButton2"},
    {35, "DefineBitsJPEG3"},
    {36, "DefineBitsLossLess2"},
    {37, "DefineEditText"},
    {39, "DefineSprite"},
    {40, "NameCharacter"},
    {43, "FrameLabel"},
    {45, "SoundStreamHead2"},
    {46, "DefineMorphShape"},
    {48, "DefineFont2"},
};

const char* const kUndefinedTagName = "Undefined Tag ID";

// A linear scan that returns null for an unlisted code such as 16; the entry it finds is static,
// so callers may keep the name pointer.
const TagNameEntry* FindName(uint32_t code) {
    for (const TagNameEntry& e : kTagNames) {
        if (e.code == code) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

const char* TagNameForCode(uint32_t code) {
    const TagNameEntry* e = FindName(code);
    return e != nullptr ? e->name : kUndefinedTagName;
}

bool IsListedTagCode(uint32_t code) { return FindName(code) != nullptr; }

std::unique_ptr<SwfTag> TagFactory(uint32_t code) {
    // Checked before narrowing: 65536 would otherwise be cut to 0 and pass for the End code.
    if (code > 0xFFFFu) {
        ThrowSwfOverflow("A tag code does not fit 16 bits.", nullptr);
    }
    const uint16_t c = static_cast<uint16_t>(code);
    // No tag exists yet to blame, so an out-of-memory failure carries a null object.
    std::unique_ptr<SwfTag> tag = SwfGuardAlloc(nullptr, [&]() -> std::unique_ptr<SwfTag> {
        const TagNameEntry* e = FindName(code);
        if (e == nullptr) {
            return std::make_unique<UndefinedTag>(kUndefinedTagName, c);
        }
        // A null result means the family has no class for this code, and the next one is tried;
        // the last maker's answer is returned even when null.
        if (auto t = MakeBaseFamilyTag(e->name, c)) {
            return t;
        }
        if (auto t = MakeDefinitionFamilyTag(e->name, c)) {
            return t;
        }
        return MakeFontFamilyTag(e->name, c);
    });
    // Null can only come from a listed code that all three families declined, as unlisted ones
    // already got an UndefinedTag.
    if (!tag) {
        throw SwfException(kSwfErrorNoTagClass, "This tag code has no tag class in this build.", nullptr);
    }
    return tag;
}
