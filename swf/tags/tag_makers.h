#pragma once
#include <cstdint>
#include <memory>

#include "swf/tags/swf_tag.h"

// The factory asks each family in turn; a family answers null for codes that are not its own.
// Small tags, actions, frame labels and display-list tags.
std::unique_ptr<SwfTag> MakeBaseFamilyTag(const char* name, uint16_t code);
// Shape, bitmap, sound, sprite, button and morph-shape tags.
std::unique_ptr<SwfTag> MakeDefinitionFamilyTag(const char* name, uint16_t code);
// Font and text tags.
std::unique_ptr<SwfTag> MakeFontFamilyTag(const char* name, uint16_t code);

template <typename T>
std::unique_ptr<SwfTag> MakeTag(const char* name, uint16_t code) {
    return std::make_unique<T>(name, code);
}
